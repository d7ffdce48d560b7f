"""The README's examples run as it says: the Vorn form from Python prints what the README shows;
the C++ examples, completed as the README says, compile against the library and run against the
printer simulator with the simulator commands the README gives; so does the ProfileStore example."""

import concurrent.futures
import contextlib
import io
import os
import re
import shlex
import subprocess
import sys
import threading

import pytest

README = open(os.environ["README"], encoding="utf-8").read()
SIMULATOR = os.environ["TARNKIT_PRINTER_SIM"]
CXX = os.environ.get("README_CXX")  # with the library's source root and file, where the build has them
COMPILERS = threading.Semaphore(2)  # the examples run at once, but two compilers at a time do


def blocks(title):
    """The fenced blocks from the section that starts with title on, as (language, text)."""
    found, lines, language = [], None, None
    for line in README[README.index(title):].splitlines(keepends=True):
        if line.startswith("```"):
            if lines is None:
                lines, language = [], line[3:].strip()
            else:
                found.append((language, "".join(lines)))
                lines = None
        elif lines is not None:
            lines.append(line)
    return found


def code(title, index=0):
    return blocks(title)[index][1]


def simulator_options(title, index):
    """The options of a simulator command the README gives, without its address."""
    words = shlex.split(code(title, index).replace("\\\n", " "))
    assert words[0].endswith("tarnkit-printer-sim"), words
    words = words[1:]
    at = words.index("--address")
    return words[:at] + words[at + 2:]


@contextlib.contextmanager
def simulator(options=()):
    """A simulator on a free loopback address: gives the address, then its output once stopped."""
    process = subprocess.Popen([SIMULATOR, "--lifetime", "300", *options], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = []
    try:
        line = process.stdout.readline()
        assert line.startswith("listening on 127."), line
        yield line.split()[2], output
    finally:
        process.terminate()
        output.append(process.communicate(timeout=30)[0])


def in_main(snippet, includes="", at_dots="", last=""):
    """The snippet put into main() as the README says: includes and using-declarations above it,
    at_dots in place of its "// ...", and last at the end of main()."""
    top = [line for line in snippet.splitlines() if line.startswith(("#include", "using "))]
    body = [line for line in snippet.splitlines() if not line.startswith(("#include", "using "))]
    body = [at_dots if line.strip() == "// ..." else line for line in body]
    return "\n".join([includes, *top, "int main() {", *body, last, "}", ""])


def build(source, folder, name, warnings=("-Werror",)):
    root, library = os.environ["README_SOURCE_ROOT"], os.environ["README_TARNKIT"]
    path = folder / f"{name}.cpp"
    path.write_text(source)
    program = folder / name
    with COMPILERS:
        done = subprocess.run([CXX, "-std=c++20", "-Wall", "-Wextra", *warnings, "-I", root, str(path), library,
                               f"-Wl,-rpath,{os.path.dirname(library)}", "-o", str(program)],
                              capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return program


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def kiv(folder):
    source = in_main(code("## A Kiv label"), "#include <cstdio>",
                     last="std::fwrite(program.data(), 1, program.size(), stdout);")
    return subprocess.run([build(source, folder, "kiv")], capture_output=True, timeout=120).stdout.decode()


def vorn(folder):
    with simulator() as (address, received):
        snippet = code("## A Vorn label").replace('"192.0.2.50"', f'"{address}"')
        done = run([build(in_main(snippet), folder, "vorn")])
    return done, received[0]


def settings(folder, host_text=None):
    with simulator(simulator_options("**The monitor example**", 2)) as (address, received):
        host = host_text or address
        snippet = code("## Raw printing and printer settings").replace('"192.0.2.20"', f'"{host}"')
        done = run([build(in_main(snippet), folder, "settings_" + re.sub(r"\W", "_", host))])
    return done, received[0]


def monitor(folder):
    with simulator(simulator_options("**The monitor example**", 0)) as (address, received):
        snippet = code("## Printer status alerts").replace('"192.0.2.20"', f'"{address}"')
        source = in_main(snippet, "#include <chrono>\n#include <memory>\n#include <thread>",
                         "std::this_thread::sleep_for(std::chrono::seconds(10));")
        done = run([build(source, folder, "monitor")])
    return done, received[0]


def profile_store():
    snippet = next(text for language, text in blocks("## The Python package Quorvi")
                   if language == "python" and "ProfileStore" in text)
    with simulator() as (address, received):
        done = run([sys.executable, "-c", snippet.replace('"192.0.2.10"', f'"{address}"')])
    return done, received[0]


def compiles_only(folder):
    """The log-sink snippet in main() (its result unused); the restart snippet beside the monitor
    it renews."""
    build(in_main(code("### Did the print work?")), folder, "ping", warnings=())
    restart = in_main(code("## After a printer restarts"), "\n".join([
        "#include <memory>", '#include "tarnkit/messaging/alerts/PrinterMonitor.h"',
        "void onDisplay(const std::vector<std::string>&) {}"]))
    build(restart.replace("int main() {", 'int main() {\nauto monitor = std::make_shared<tarnkit::PrinterMonitor>'
                                         '(std::string("192.0.2.20"));'), folder, "restart")
    return True


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    """Every example at once (most wait out request windows); each result, or its exception."""
    if not CXX:
        pytest.skip("the examples run in the unsanitized build that makes the samples")
    folder = tmp_path_factory.mktemp("readme")
    # The longest runs first: they start while the others compile.
    jobs = {"profile_store": profile_store, "monitor": lambda: monitor(folder), "settings": lambda: settings(folder),
            "host_port": lambda: settings(folder, "127.0.0.1:3007"), "vorn": lambda: vorn(folder),
            "kiv": lambda: kiv(folder), "compiles_only": lambda: compiles_only(folder)}
    with concurrent.futures.ThreadPoolExecutor(len(jobs)) as pool:
        futures = {name: pool.submit(job) for name, job in jobs.items()}
    return futures


def test_python_vorn_form_prints_the_lines_shown():
    shown = code("## A Vorn form from Python", 1)
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(compile(code("## A Vorn form from Python"), "README.md", "exec"), {})
    assert out.getvalue() == shown.replace("\n", "\r\n")


def test_kiv_label_gives_the_lines_shown(runs):
    assert runs["kiv"].result() == code("## A Kiv label", 1).replace("\n", "\r\n")


def test_vorn_label_reaches_the_simulator_as_shown(runs):
    done, received = runs["vorn"].result()
    assert done.returncode == 0, done.stderr
    job = received.split("port 9100, ", 1)[1].splitlines()[1:]
    assert [line.removeprefix("    ") for line in job] == code("## A Vorn label", 1).splitlines()


def test_settings_example_prints_what_the_readme_says(runs):
    done, received = runs["settings"].result()
    assert done.returncode == 0, done.stderr
    first, second = done.stdout.splitlines()
    assert first == 'print.speed was "4", written: yes'
    assert second.startswith("media.type: Value= (null), Type= enum, Permission= (null), Options= gap,mark, ")
    assert "port 9100" in received and received.count("port 3007, request:") == 3
    done, _ = runs["host_port"].result()
    assert (done.returncode, done.stdout) == (1, "not a host name or IPv4 address\n")


def test_monitor_example_prints_alerts_and_the_fault_status(runs):
    done, _ = runs["monitor"].result()
    assert done.returncode == 0, done.stderr
    out = done.stdout.splitlines()
    assert "fault status: 2001 Paper Out" in out and "did not say" not in done.stdout
    assert {"display: PAPER OUT / Load labels", "fault: {", '"FaultNum":2001', "}"} <= set(out)


def test_profile_store_example_prints_the_factory_configuration(runs):
    done, _ = runs["profile_store"].result()
    assert done.returncode == 0, done.stderr
    assert re.fullmatch(r"\['\{\"Model\": \"Demo 4\", .*\"Name\": \"Factory\", .*\}'\]\n", done.stdout)
    assert "Received data: " in done.stderr  # the library's log lines, which 2>/dev/null drops


def test_fragments_compile(runs):
    assert runs["compiles_only"].result()
