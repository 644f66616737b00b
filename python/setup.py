"""Builds the tarvex library with CMake and packs it inside the package.

``pip install ./python`` (from the repository; ``--no-build-isolation`` uses
the setuptools and wheel already installed, so no network is needed) runs
this: it configures the repository's CMake project in the build's temporary
folder, builds the library target ``tarvex``, installs that target's runtime
files to a staging folder and copies the library into the package, which
loads it from there. The wheel is tagged for the platform it was built on
(``py3-none-<platform>``): the package itself is pure Python and calls the
library through ctypes, so any Python 3 of that platform can use it.

Set ``TARVEX_LIBRARY_FILE`` to the path of a library built already to pack
that one instead of building; ``TARVEX_CMAKE_ARGS`` adds arguments to the
CMake configuration (a toolchain file, say).
"""
import glob
import os
import re
import shlex
import shutil
import subprocess

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # no wheel package: pip installs without a wheel, setup.py still runs
    bdist_wheel = None

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(HERE)


def package_version():
    with open(os.path.join(HERE, "tarvex", "__init__.py"), encoding="utf-8") as f:
        return re.search(r'^__version__ = "([^"]+)"', f.read(), re.M).group(1)


def cmake_library(build_temp):
    """The library file, built from the repository by its CMake target."""
    if not os.path.isfile(os.path.join(REPOSITORY, "CMakeLists.txt")):
        raise RuntimeError(
            f"{REPOSITORY} holds no CMake project: build the package from the tarvex "
            "repository's python/ folder, or set TARVEX_LIBRARY_FILE to a built library")
    cmake = shutil.which("cmake")
    if cmake is None:
        raise RuntimeError("cmake is needed to build the tarvex library (Debian: apt-get install cmake)")
    build = os.path.join(build_temp, "cmake")
    stage = os.path.join(build_temp, "stage")
    configure = [cmake, "-S", REPOSITORY, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                 "-DTARVEX_BUILD_TESTS=OFF", "-DTARVEX_BUILD_EXAMPLES=OFF",
                 "-DTARVEX_BUILD_TOOLS=OFF", "-DTARVEX_INSTALL_PYTHON=OFF"]
    if not os.environ.get("CMAKE_GENERATOR") and shutil.which("ninja"):
        configure += ["-G", "Ninja"]
    configure += shlex.split(os.environ.get("TARVEX_CMAKE_ARGS", ""))
    subprocess.run(configure, check=True)
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        found = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M)
    if found and found.group(1) != package_version():
        raise RuntimeError(f"the library is version {found.group(1)}, "
                           f"the package {package_version()}: they must agree")
    jobs = str(os.cpu_count() or 1)
    subprocess.run([cmake, "--build", build, "--target", "tarvex", "--parallel", jobs], check=True)
    shutil.rmtree(stage, ignore_errors=True)
    subprocess.run([cmake, "--install", build, "--component", "Runtime", "--prefix", stage],
                   check=True)
    files = [p for pattern in ("lib*/libtarvex.so*", "lib*/libtarvex*.dylib", "bin/*tarvex*.dll")
             for p in glob.glob(os.path.join(stage, pattern)) if not os.path.islink(p)]
    if len(files) != 1:
        raise RuntimeError(f"expected one library file in {stage}, found {files}")
    return files[0]


def packaged_name(path):
    """The name the package loads the library by (see tarvex/_library.py)."""
    name = os.path.basename(path)
    if name.endswith(".dll"):
        return name
    if ".so" in name:
        return "libtarvex.so"
    return "libtarvex.dylib"


class BuildWithLibrary(build_py):
    """build_py, then the library copied into the package being built."""

    def run(self):
        super().run()
        library = os.environ.get("TARVEX_LIBRARY_FILE")
        if not library:
            library = cmake_library(self.get_finalized_command("build").build_temp)
        target = os.path.join(self.build_lib, "tarvex")
        for old in glob.glob(os.path.join(target, "*tarvex*.so*")) + \
                glob.glob(os.path.join(target, "*tarvex*.dll")):
            os.remove(old)
        shutil.copyfile(library, os.path.join(target, packaged_name(library)))


class WithLibrary(Distribution):
    """A distribution that carries a native library, so that it installs to
    the platform's folder and its wheel is not a pure one."""

    def has_ext_modules(self):
        return True


commands = {"build_py": BuildWithLibrary}
if bdist_wheel is not None:
    class PlatformWheel(bdist_wheel):
        """A wheel for this platform that any Python 3 on it can use."""

        def get_tag(self):
            _, _, platform = super().get_tag()
            return "py3", "none", platform

    commands["bdist_wheel"] = PlatformWheel

setup(cmdclass=commands, distclass=WithLibrary)
