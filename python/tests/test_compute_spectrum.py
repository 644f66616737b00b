import ctypes.util
import pathlib
import re
import sys
import threading

import numpy as np
import pytest

import tarvex
from tarvex import _library

LENGTHS = [1, 2, 3, 5, 8, 16, 17, 100, 127, 256, 1000]


def reference(x):
    """Amplitude and phase as the library defines them, from numpy.fft."""
    X = np.fft.fft(np.asarray(x, dtype=np.float64))
    n = len(X)
    amplitude = 2.0 * np.abs(X) / n
    amplitude[0] = np.abs(X[0]) / n
    return amplitude, X


@pytest.mark.parametrize("n", LENGTHS)
def test_amplitude_and_frequency_match_numpy(n):
    x = np.random.default_rng(n).standard_normal(n)
    spectrum, frequency = tarvex.compute_spectrum(x, 250.0)
    amplitude, _ = reference(x)
    assert spectrum.shape == frequency.shape == (n,)
    assert spectrum.dtype == frequency.dtype == np.float64
    np.testing.assert_allclose(spectrum, amplitude, rtol=1e-12, atol=1e-13 * np.sqrt(n))
    np.testing.assert_array_equal(frequency, (250.0 / n) * np.arange(n))


@pytest.mark.parametrize("n", LENGTHS)
def test_phase_matches_numpy_where_the_bin_has_energy(n):
    x = np.random.default_rng(100 + n).standard_normal(n)
    phase, _ = tarvex.compute_spectrum(x, 1.0, kind="phase")
    _, X = reference(x)
    strong = np.abs(X) > 1e-6 * np.abs(X).max()
    # Differences taken round the circle, so -180 and 180 agree.
    diff = (phase - np.angle(X, deg=True) + 180.0) % 360.0 - 180.0
    assert np.all(np.abs(diff[strong]) <= 1e-9)
    assert np.all(np.abs(phase) <= 180.0)


def test_removed_samples_are_left_out():
    x = np.random.default_rng(7).standard_normal(100)
    spectrum, frequency = tarvex.compute_spectrum(x, 80.0, removed=20)
    np.testing.assert_allclose(spectrum, reference(x[20:])[0], rtol=1e-12, atol=1e-12)
    np.testing.assert_array_equal(frequency, np.arange(80.0))


def test_last_sample_alone():
    spectrum, frequency = tarvex.compute_spectrum([3.0, 1.0, -2.5], 8.0, removed=2)
    assert spectrum.tolist() == [2.5] and frequency.tolist() == [0.0]


@pytest.mark.parametrize("samples", [
    [0.0, 1.0, 0.0, -1.0] * 8,                                 # list of floats
    list(range(32)),                                           # list of ints
    np.arange(32, dtype=np.int16),                             # integer array
    np.linspace(-1, 1, 32, dtype=np.float32),                  # float32
    np.linspace(-1, 1, 32).astype(">f8"),                      # big-endian
    np.linspace(-1, 1, 64)[::2],                               # strided view
    np.asfortranarray(np.linspace(-1, 1, 32)),
], ids=["list", "ints", "int16", "float32", "big-endian", "strided", "fortran"])
def test_any_real_array_like_is_converted(samples):
    spectrum, _ = tarvex.compute_spectrum(samples, 1.0)
    np.testing.assert_allclose(spectrum, reference(samples)[0], rtol=1e-12, atol=1e-12)


def test_contiguous_float64_is_passed_without_a_copy():
    x = np.linspace(0.0, 1.0, 64)
    assert _library._as_samples(x) is x
    view = x[8:40]
    assert _library._as_samples(view) is view
    assert not np.shares_memory(_library._as_samples(x[::2]), x)


def test_input_is_not_modified():
    x = np.random.default_rng(3).standard_normal(50)
    kept = x.copy()
    tarvex.compute_spectrum(x, 1.0, removed=5, kind="phase")
    np.testing.assert_array_equal(x, kept)


@pytest.mark.parametrize("args, kwargs, error, message", [
    (([], 1.0), {}, ValueError, "empty"),
    ((np.zeros((4, 4)), 1.0), {}, ValueError, "1-D"),
    ((3.0, 1.0), {}, ValueError, "1-D"),
    (([1.0, 2.0, 3.0], 1.0), {"removed": 3}, ValueError, "removed"),
    (([1.0, 2.0, 3.0], 1.0), {"removed": -1}, ValueError, "negative"),
    (([1.0, 2.0, 3.0], 1.0), {"removed": 1.0}, TypeError, "removed"),
    (([1.0, 2.0, 3.0], 1.0), {"kind": "power"}, ValueError, "kind"),
    (([1.0, 2.0, 3.0], 1.0), {"kind": 0}, TypeError, "kind"),
    (([1.0 + 2.0j, 2.0], 1.0), {}, TypeError, "complex"),
    ((["1.0", "2.0"], 1.0), {}, TypeError, "real numbers"),
    (([True, False], 1.0), {}, TypeError, "real numbers"),
    (([1.0, None], 1.0), {}, TypeError, "real numbers"),
    (([1.0, 2.0], "256"), {}, TypeError, "sampling_frequency"),
    (([1.0, 2.0], None), {}, TypeError, "sampling_frequency"),
], ids=["empty", "2-D", "scalar", "removed-all", "removed-negative", "removed-float",
        "kind-unknown", "kind-int", "complex", "strings", "bools", "none", "rate-str",
        "rate-none"])
def test_bad_input_raises_naming_the_problem(args, kwargs, error, message):
    with pytest.raises(error, match=message):
        tarvex.compute_spectrum(*args, **kwargs)


@pytest.mark.parametrize("rate", [0.0, -8.0, float("nan"), np.float32(8.0), 8])
def test_every_rate_the_library_takes_is_passed_on(rate):
    _, frequency = tarvex.compute_spectrum(np.ones(8), rate)
    np.testing.assert_array_equal(frequency, (float(rate) / 8) * np.arange(8))


def test_nan_samples_are_passed_on():
    spectrum, _ = tarvex.compute_spectrum([1.0, float("nan"), 0.0, 0.0], 1.0)
    assert np.isnan(spectrum).all()


def test_call_releases_the_gil(monkeypatch):
    # With a switch interval far longer than the test, the main thread only
    # runs while the worker is inside the library call if that call released
    # the GIL; the worker cannot finish until the main thread lets go again.
    # The call is made long (4M samples, tens of milliseconds), so that on a
    # loaded machine the main thread is scheduled before it ends.
    lib = tarvex.default_library()
    real = lib._compute
    entering = threading.Event()
    finished = threading.Event()

    def compute(*args):
        entering.set()
        return real(*args)

    monkeypatch.setattr(lib, "_compute", compute)
    old = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        worker = threading.Thread(
            target=lambda: (lib.compute_spectrum(np.ones(1 << 22), 1.0), finished.set()))
        worker.start()
        entering.wait()
        ran_during_call = not finished.is_set()
        worker.join()
    finally:
        sys.setswitchinterval(old)
    assert ran_during_call


def test_threads_get_the_same_results_as_one():
    inputs = [np.random.default_rng(s).standard_normal(300 + s) for s in range(8)]
    expected = [tarvex.compute_spectrum(x, 10.0, kind=k)
                for x in inputs for k in ("amplitude", "phase")]
    results = [None] * len(expected)

    def work(i):
        results[i] = tarvex.compute_spectrum(inputs[i // 2], 10.0,
                                             kind=("amplitude", "phase")[i % 2])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(expected))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got, want in zip(results, expected):
        np.testing.assert_array_equal(got[0], want[0])
        np.testing.assert_array_equal(got[1], want[1])


@pytest.mark.parametrize("value, message", [
    ("libtarvex.so", "absolute"),
    ("/nonexistent/libtarvex.so", "no file"),
])
def test_tarvex_library_must_name_one_file_by_absolute_path(monkeypatch, value, message):
    monkeypatch.setenv("TARVEX_LIBRARY", value)
    with pytest.raises(OSError, match=message):
        _library._default_path()


def test_a_library_without_the_export_is_refused():
    with pytest.raises(OSError, match="ComputeSpectrum"):
        tarvex.Library(ctypes.util.find_library("m"))


def test_version_is_the_headers():
    header = pathlib.Path(__file__).parents[2] / "include" / "tarvex.h"
    parts = re.findall(r"#define TARVEX_VERSION_(?:MAJOR|MINOR|PATCH) +(\d+)", header.read_text())
    assert tarvex.__version__ == ".".join(parts)
