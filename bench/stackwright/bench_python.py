"""Python PDF417 encoding beside zxing-cpp's Python writer and beside the C++ class, in one run.

    PYTHONPATH=<build>/python /usr/bin/python3 bench_python.py <build>/bench/stackwright/bench_stackwright

Run it with Debian's /usr/bin/python3, which has numpy and zxing-cpp (python3-numpy,
python3-zxing-cpp), from a build configured with -DPython3_EXECUTABLE=/usr/bin/python3 so that
the module is built for it; the bench_stackwright_python target of that build does both.

Inputs: the four of bench_stackwright (short text, 300 characters of text, 1 KB of bytes, 2 KB of
digits), made from the same Mersenne Twister sequence. Timed per input:
  matrix   Stackwright.encode_with_binary_data + create_barcode_matrix (lists of bool)
  pixels   encode_with_binary_data + convert_barcode_matrix_to_pixels at the default geometry
           (2-pixel modules, 6-pixel rows, 4-pixel quiet zone)
  small    the same at the smallest geometry (1, 3, 2), near the size zxing-cpp draws
  zxing    zxingcpp.write_barcode(PDF417, text): encode and draw at its smallest size (numpy array)
  C++      the C++ class encoding to its module matrix and to its pixel image (Google Benchmark)
Then the ratios: zx/small, zx/pix, zx/mtx are zxing's time over the Python module's (above 1: the
Python module is faster); py/C++ m and py/C++ p are the Python module's time over the C++ class's
for the matrix and the pixels.

An image as lists of bool takes 8 bytes a pixel (1.2 MB for 548 x 282); glibc hands that memory
back to the system when the image is freed and faults it in again for the next one, which on a
host with slow page faults dominates the pixel runs. Running with
MALLOC_TRIM_THRESHOLD_=268435456 MALLOC_TOP_PAD_=67108864 shows the times without it.
"""
import argparse
import json
import subprocess
import tempfile
import timeit


def inputs():
    import numpy as np

    # std::mt19937(15438) as bench_stackwright.cpp draws it: numpy's legacy generator seeds alike.
    rng = np.random.RandomState(15438)

    def draw():
        return int(rng.randint(0, 2 ** 32, dtype=np.uint64))

    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz0123456789.,-"
    text = bytes(ord(letters[draw() % len(letters)]) for _ in range(300))
    data = bytes(128 + draw() % 128 for _ in range(1024))
    digits = bytes(ord("0") + draw() % 10 for _ in range(2048))
    return {"short_text": b"Tarnkit label 42", "text_300": text, "bytes_1k": data, "digits_2k": digits}


def per_call(f):
    """Seconds per call: the best of five rounds of at least 0.2 s each."""
    timer = timeit.Timer(f)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=number)) / number


def python_times(data):
    import zxingcpp
    from Quorvi.LabelMaker.VORN.Stackwright import Stackwright

    enc = Stackwright()
    small = Stackwright()
    small.set_narrow_bar_width(1)
    small.set_row_height(3)
    small.set_quiet_zone(2)

    def matrix():
        enc.encode_with_binary_data(data)
        return enc.create_barcode_matrix()

    def pixels():
        enc.encode_with_binary_data(data)
        return enc.convert_barcode_matrix_to_pixels()

    def small_pixels():
        small.encode_with_binary_data(data)
        return small.convert_barcode_matrix_to_pixels()

    text = data.decode("latin-1")

    def zxing():
        return zxingcpp.write_barcode(zxingcpp.BarcodeFormat.PDF417, text)

    sizes = (len(pixels()), len(pixels()[0]), len(small_pixels()), len(small_pixels()[0]), zxing().shape)
    return {"matrix": per_call(matrix), "pixels": per_call(pixels), "small": per_call(small_pixels),
            "zxing": per_call(zxing)}, sizes


def cpp_times(tool):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([tool, "--benchmark_filter=^stackwright_.*/default/", "--benchmark_out=" + out.name,
                        "--benchmark_out_format=json", "--benchmark_min_time=0.2", "--benchmark_repetitions=1"],
                       capture_output=True, check=True)
        runs = json.load(open(out.name))["benchmarks"]
    times = {}
    for b in runs:
        kind, _, name = b["name"].split("/")
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
        times.setdefault(name, {})["pixels" if kind.endswith("image") else "matrix"] = b["real_time"] * scale
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench_stackwright", help="the bench_stackwright program of the same build")
    cpp = cpp_times(parser.parse_args().bench_stackwright)
    us = lambda s: "%9.1f" % (s * 1e6)
    print("%-11s %9s %9s %9s %9s %9s %9s | %9s %9s %9s | %9s %9s" % (
        "input", "matrix", "pixels", "small", "zxing", "C++ mtx", "C++ pix",
        "zx/small", "zx/pix", "zx/mtx", "py/C++ m", "py/C++ p"))
    for name, data in inputs().items():
        t, sizes = python_times(data)
        c = cpp[name]
        print("%-11s %s %s %s %s %s %s | %9.2f %9.2f %9.2f | %9.2f %9.2f" % (
            name, us(t["matrix"]), us(t["pixels"]), us(t["small"]), us(t["zxing"]), us(c["matrix"]),
            us(c["pixels"]), t["zxing"] / t["small"], t["zxing"] / t["pixels"], t["zxing"] / t["matrix"],
            t["matrix"] / c["matrix"], t["pixels"] / c["pixels"]))
        print("%-11s image rows x columns: pixels %d x %d, small %d x %d, zxing %d x %d" % (
            "", sizes[0], sizes[1], sizes[2], sizes[3], *sizes[4]))
    print("times in microseconds per symbol; zx/...: zxing time / Python time (above 1: Python faster);"
          " py/C++: Python time / C++ time")


if __name__ == "__main__":
    main()
