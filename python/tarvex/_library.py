"""Loading the tarvex library and calling ComputeSpectrum through ctypes."""
import ctypes
import functools
import glob
import numbers
import os

import numpy as np

_KINDS = {"amplitude": 0, "phase": 1}
_UINT32_MAX = 2**32 - 1
_INT32_MAX = 2**31 - 1

# File names of the library inside the package directory, best first.
_PACKAGED_NAMES = ("tarvex.dll", "libtarvex.dll", "libtarvex.so", "libtarvex.so.*",
                   "libtarvex.dylib", "libtarvex.*.dylib")


class Library:
    """One loaded tarvex library.

    ``path`` is the library file to load; it is loaded as given, so pass a
    path you trust: loading a shared library runs its code.
    """

    def __init__(self, path):
        path = os.fspath(path)
        # ctypes.CDLL, not PyDLL: calls through it release the GIL.
        self._dll = ctypes.CDLL(path)
        try:
            fn = self._dll.ComputeSpectrum
        except AttributeError:
            raise OSError(f"{path} does not export ComputeSpectrum") from None
        fn.restype = ctypes.c_int32
        fn.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.c_uint32, ctypes.c_uint32,
                       ctypes.c_double, ctypes.c_int32,
                       ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_double)]
        self._compute = fn
        self.path = path

    def compute_spectrum(self, samples, sampling_frequency, removed=0, kind="amplitude"):
        """Returns ``(spectrum, frequency)`` for the samples after the first
        ``removed``; see :func:`tarvex.compute_spectrum`."""
        x = _as_samples(samples)
        rate = _as_rate(sampling_frequency)
        removed = _as_removed(removed, len(x))
        code = _as_kind(kind)
        nos = len(x) - removed
        if nos > _INT32_MAX:
            raise ValueError(f"too many samples to analyse: {nos} (at most {_INT32_MAX})")
        spectrum = np.empty(nos)
        frequency = np.empty(nos)
        p = ctypes.POINTER(ctypes.c_double)
        bins = self._compute(x.ctypes.data_as(p), len(x), removed, rate, code,
                             spectrum.ctypes.data_as(p), frequency.ctypes.data_as(p))
        if bins != nos:
            # Every argument was checked above, so only scratch memory is left.
            raise MemoryError(f"tarvex could not get scratch memory for {nos} samples")
        return spectrum, frequency


def _as_samples(samples):
    """The samples as a 1-D contiguous float64 array, the input itself when it
    already is one."""
    x = np.asarray(samples)
    if np.iscomplexobj(x):
        raise TypeError("samples must be real, not complex")
    if x.dtype == np.bool_ or not (np.issubdtype(x.dtype, np.integer)
                                   or np.issubdtype(x.dtype, np.floating)):
        raise TypeError(f"samples must be real numbers, not {x.dtype}")
    if x.ndim != 1:
        raise ValueError(f"samples must be 1-D, not {x.ndim}-D")
    if x.size == 0:
        raise ValueError("samples is empty")
    if x.size > _UINT32_MAX:
        raise ValueError(f"too many samples: {x.size} (at most {_UINT32_MAX})")
    return np.ascontiguousarray(x, dtype=np.float64)


def _as_rate(rate):
    # Any real number goes, as in the library: 0 gives an all-zero axis, a
    # negative rate a negative one, NaN a NaN one.
    if isinstance(rate, (bool, np.bool_)) or not isinstance(rate, numbers.Real):
        raise TypeError(f"sampling_frequency must be a real number, not {type(rate).__name__}")
    return float(rate)


def _as_removed(removed, count):
    if isinstance(removed, (bool, np.bool_)) or not isinstance(removed, numbers.Integral):
        raise TypeError(f"removed must be an integer, not {type(removed).__name__}")
    removed = int(removed)
    if removed < 0:
        raise ValueError(f"removed must not be negative, got {removed}")
    if removed >= count:
        raise ValueError(f"removed ({removed}) must be less than the number of samples ({count})")
    return removed


def _as_kind(kind):
    if not isinstance(kind, str):
        raise TypeError(f"kind must be a string, not {type(kind).__name__}")
    try:
        return _KINDS[kind]
    except KeyError:
        raise ValueError(f"kind must be 'amplitude' or 'phase', not {kind!r}") from None


def _default_path():
    env = os.environ.get("TARVEX_LIBRARY")
    if env:
        # Only ever this one file: a relative path or a bare name would make
        # the loader search the working directory or the system's paths.
        if not os.path.isabs(env):
            raise OSError(f"TARVEX_LIBRARY must be an absolute path, not {env!r}")
        if not os.path.isfile(env):
            raise OSError(f"TARVEX_LIBRARY names no file: {env!r}")
        return env
    here = os.path.dirname(os.path.abspath(__file__))
    for pattern in _PACKAGED_NAMES:
        found = sorted(glob.glob(os.path.join(glob.escape(here), pattern)))
        if found:
            return found[0]
    raise OSError("the tarvex library is not installed beside the Python package "
                  f"({here}); set TARVEX_LIBRARY to its absolute path")


@functools.lru_cache(maxsize=None)
def default_library():
    """The library that :func:`compute_spectrum` uses, loaded on first use."""
    return Library(_default_path())


def compute_spectrum(samples, sampling_frequency, removed=0, kind="amplitude"):
    """The spectrum of ``samples[removed:]``, taken at ``sampling_frequency``.

    ``samples`` is any 1-D array-like of real numbers; a contiguous float64
    array is passed to the library without a copy. With ``nos`` kept samples,
    the result is two float64 arrays of ``nos`` values each, over the full
    two-sided range of bins:

    - ``spectrum``: for ``kind="amplitude"``, |X[0]|/nos at bin 0 and 2|X[k]|/nos
      at every other bin; for ``kind="phase"``, atan2(Im X[k], Re X[k]) in
      degrees, in [-180, 180];
    - ``frequency``: (sampling_frequency / nos) * k, in the unit of the rate.

    Raises TypeError for samples that are not real numbers, or arguments of
    the wrong type, and ValueError for samples that are not 1-D, empty input,
    ``removed`` not in [0, len(samples)), or an unknown kind. NaN samples or
    rates are passed on, as the library takes them.

    The library call releases the GIL, so threads may compute spectra at the
    same time.
    """
    return default_library().compute_spectrum(samples, sampling_frequency, removed, kind)
