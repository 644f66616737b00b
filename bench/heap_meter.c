/* A counting layer over glibc's heap. Defining the allocation functions in the
 * executable makes the dynamic linker bind every library's calls to them
 * (libtarvex.so, libstdc++'s operator new, FFTW), so one counter sees all the
 * memory a call holds. Each block is counted by its usable size, which the
 * heap reports the same at allocation and at release; the real work is done
 * by glibc's own entry points. Anonymous mappings a library makes itself
 * (mmap and munmap through its own calls, not the heap's) are counted too, by
 * their length in whole pages. */
#define _GNU_SOURCE
#include "heap_meter.h"

#include <errno.h>
#include <malloc.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern void* __libc_malloc(size_t bytes);
extern void* __libc_calloc(size_t count, size_t bytes);
extern void* __libc_realloc(void* block, size_t bytes);
extern void* __libc_memalign(size_t alignment, size_t bytes);
extern void __libc_free(void* block);

static size_t live_bytes;
static size_t peak_bytes;

static void counted(void* block) {
    if (block == NULL) return;
    live_bytes += malloc_usable_size(block);
    if (live_bytes > peak_bytes) peak_bytes = live_bytes;
}

static void uncounted(void* block) {
    if (block == NULL) return;
    size_t bytes = malloc_usable_size(block);
    live_bytes = bytes <= live_bytes ? live_bytes - bytes : 0;
}

size_t heap_meter_live(void) { return live_bytes; }
size_t heap_meter_peak(void) { return peak_bytes; }
void heap_meter_reset(void) { peak_bytes = live_bytes; }

void* malloc(size_t bytes) {
    void* block = __libc_malloc(bytes);
    counted(block);
    return block;
}

void* calloc(size_t count, size_t bytes) {
    void* block = __libc_calloc(count, bytes);
    counted(block);
    return block;
}

void* realloc(void* block, size_t bytes) {
    size_t old = block != NULL ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, bytes);
    if (moved == NULL && bytes != 0) return NULL; /* failed: block is unchanged */
    live_bytes = old <= live_bytes ? live_bytes - old : 0;
    counted(moved); /* realloc(block, 0) frees and returns NULL */
    return moved;
}

void free(void* block) {
    uncounted(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t bytes) {
    void* block = __libc_memalign(alignment, bytes);
    counted(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t bytes) { return memalign(alignment, bytes); }

int posix_memalign(void** out, size_t alignment, size_t bytes) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, bytes);
    if (block == NULL) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t bytes) { return memalign(4096, bytes); }

static size_t page_rounded(size_t bytes) {
    const size_t page = 4096;
    return (bytes + page - 1) / page * page;
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    void* mapped = (void*)syscall(SYS_mmap, address, length, protection, flags, fd, offset);
    if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) != 0) {
        live_bytes += page_rounded(length);
        if (live_bytes > peak_bytes) peak_bytes = live_bytes;
    }
    return mapped;
}

int munmap(void* address, size_t length) {
    /* Only anonymous mappings were counted; a file mapping released here
     * (rare in the benchmark) would under-count, never over-count. */
    int result = (int)syscall(SYS_munmap, address, length);
    if (result == 0) {
        size_t bytes = page_rounded(length);
        live_bytes = bytes <= live_bytes ? live_bytes - bytes : 0;
    }
    return result;
}
