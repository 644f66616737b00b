"""tarvex: the spectrum of a block of real samples, from Python.

    >>> import numpy as np, tarvex
    >>> t = np.arange(512) / 256.0
    >>> spectrum, frequency = tarvex.compute_spectrum(np.cos(2 * np.pi * 10 * t), 256.0)

The package calls the tarvex shared library through ctypes. It loads, in this
order of preference:

1. the file given as ``Library(path)``, for callers who hold a ``Library``;
2. the file named by the environment variable ``TARVEX_LIBRARY``, which must be
   an absolute path to the library file itself (no search is made for it);
3. the library installed inside this package's directory, as ``cmake --install``
   puts it there.
"""
from ._library import Library, compute_spectrum, default_library

__version__ = "1.0.0"

__all__ = ["Library", "compute_spectrum", "default_library", "__version__"]
