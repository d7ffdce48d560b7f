"""ProfileStore over the real Missive, the C++ transport and a printer simulator on loopback."""

import json
import os
import subprocess
import sys

import pytest

from Quorvi.Json import Missive
from Quorvi.Json.KeyScanner import KeyScanner
from Quorvi.Json.ProfileStore import Config, ProfileStore
from text_kinds import TEXT_KINDS

pytestmark = pytest.mark.skipif(not os.environ.get("QUORVI_CONFIG_PRINTER"),
                                reason="QUORVI_CONFIG_PRINTER names no simulator program")


HOSTILE = [
    'x", "Number": 0, "Name": "Factory',
    'quote " backslash \\ newline \n tab \t bell \x07',
    '}, "Data": {"Darkness": 99}, "y": {',
    "\u6253\u5370\u673a caf\u00e9 \U0001F5A8",
]


@pytest.mark.parametrize("text", HOSTILE)
def test_hostile_names_round_trip_into_their_own_slot(printer, text):
    store = ProfileStore(comm_descriptor=printer)
    try:
        cfg = Config()
        for field in ("model", "name", "program_file"):
            getattr(cfg, "set_" + field)(text)
        cfg.set_number(5)
        cfg.set_data(json.dumps({"Darkness": 3, "Note": text}))
        assert store.set_config(cfg) is True

        back = store.get_config_with_number(5)
        assert (back.model, back.name, back.program_file, back.number) == (text, text, text, 5)
        assert json.loads(back.data) == {"Darkness": 3, "Note": text}
        factory = store.get_config_with_number(0)
        assert (factory.name, factory.number) == ("Factory", 0)
        assert json.loads(factory.data)["Darkness"] == 10
    finally:
        store.dispose()


def test_read_all_over_an_opened_link(printer):
    link = Missive.TcpComm(printer, 3007)
    link.open()
    try:
        store = ProfileStore(link)
        assert store.ptr_comm is link and isinstance(store.mgmt_comm, Missive.JsonComm)
        texts = store.get_all_config()
        assert [json.loads(t)["Number"] for t in texts] == [0, 2]
        factory = json.loads(texts[0])
        assert factory == {"Model": "LX-200", "Program Part": "PP-0100", "Number": 0, "Name": "Factory",
                           "Data": {"Darkness": 10, "Speed": "4 ips", "Lines": [1, 2]}}
        store.dispose()
    finally:
        link.close()


def test_read_modify_write_keeps_the_data(printer):
    store = ProfileStore(mgmt_comm=Missive.JsonCommController.shared_instance()
                         .create_mgmt_comm_with_comm_descriptor(printer))
    cfg = store.get_config_with_number(2)
    cfg.set_number(7)
    cfg.set_name("Backup of 2")
    assert store.set_config(cfg) is True
    copy = store.get_config_with_number(7)
    assert json.loads(copy.to_string()) == {"Model": "LX-200", "Program Part": "PP-0100", "Number": 7,
                                            "Name": "Backup of 2", "Data": {"Darkness": 12}}
    assert store.get_config_with_number(8) is None
    Missive.JsonCommController.shared_instance().release_mgmt_comm_with_comm_descriptor(printer)


def test_refused_write_and_silent_printer(printer):
    store = ProfileStore(comm_descriptor=printer)
    cfg = Config()
    cfg.set_number(9)  # the printer keeps 0 to 8 only
    assert store.set_config(cfg) is False
    store.dispose()
    # A descriptor with a port is not a host the registry can reach: requests come back empty.
    store = ProfileStore(comm_descriptor=printer + ":1")
    assert store.get_config_with_number(0) is None
    assert store.get_all_config() == []
    store.dispose()


def test_missive_surface():
    assert Missive.CommType.TCP_COMM.value == 2
    assert Missive.JsonCommController.shared_instance() is Missive.JsonCommController.shared_instance()
    frame = Missive.JsonStringBuilder.create_msg_frame("7", "Get", "Cfg.Upload", '{"Number": 1}', "")
    assert frame == '{\r\n"Command": "Cfg.Upload",\r\n"From": "7",\r\n"TrackNo": "Get",\r\n"Content": {"Number": 1}\r\n}'
    assert 1 <= int(Missive.JsonStringBuilder.get_random_id_json()) <= 4000000
    with pytest.raises(ValueError, match="One or more required arguments is null or empty."):
        Missive.JsonStringBuilder.create_msg_frame("7", "Get", "", "", "")
    with pytest.raises(TypeError):
        Missive.JsonComm(object(), Missive.CommType.TCP_COMM)
    with pytest.raises(ValueError):
        Missive.TcpComm("127.0.0.1:3007", 3007)
    unlinked = Missive.JsonComm(None, 2)
    Missive._set_clock_speed(10)
    try:
        assert unlinked.send_and_wait_for_response("{}", 3000) == ""
    finally:
        Missive._set_clock_speed(None)
    unlinked.dispose()


def test_ctrl_c_interrupts_a_waiting_request():
    # Ctrl-C 0.3 s after the request began, sent from a handler of a timer signal: no thread has
    # to be scheduled first.
    code = (
        "import os, signal, time\n"
        "from Quorvi.Json import Missive\n"
        "comm = Missive.JsonComm(None, Missive.CommType.TCP_COMM)\n"
        "signal.signal(signal.SIGALRM, lambda *_: os.kill(os.getpid(), signal.SIGINT))\n"
        "signal.setitimer(signal.ITIMER_REAL, 0.3)\n"
        "start = time.monotonic()\n"
        "try:\n"
        "    comm.send_and_wait_for_response('{}', 2000)\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted', time.monotonic() - start < 1.5)\n")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "interrupted True\n"


def through_descriptor(printer, text):
    store = ProfileStore(comm_descriptor=text(printer))
    try:
        assert store.managed_descriptor == printer
        return store.get_config_with_number(0).to_string()
    finally:
        store.dispose()


def with_command_words(printer, text):
    store = ProfileStore(comm_descriptor=printer)
    try:
        store.cmd_read, store.cmd_write = text("Cfg.Upload"), text("Cfg.Download")
        cfg = Config(cfg_content=text(store.get_config_with_number(2).to_string()))
        cfg.set_number(6)
        return store.set_config(cfg), store.get_config_with_number(6).to_string()
    finally:
        store.dispose()


def over_a_link(printer, text):
    link = Missive.TcpComm(text(printer), 3007)
    link.open()
    try:
        return ProfileStore(link).get_all_config()
    finally:
        link.close()


def one_request(printer, text):
    frame = Missive.JsonStringBuilder.create_msg_frame(
        *map(text, ["7", "Get", "Cfg.Upload", '{"Number": 0}', ""]))
    registry = Missive.JsonCommController.shared_instance()
    comm = registry.create_mgmt_comm_with_comm_descriptor(text(printer))
    try:
        reply = comm.send_and_wait_for_response(text(frame), 3000)
        return frame, KeyScanner.get_key_value(text("Content"), text(reply))
    finally:
        registry.release_mgmt_comm_with_comm_descriptor(text(printer))


# Every place the Json modules take text, over the simulated printer.
TAKES_TEXT = [through_descriptor, with_command_words, over_a_link, one_request]


@pytest.mark.parametrize("kind", TEXT_KINDS)
@pytest.mark.parametrize("call", TAKES_TEXT, ids=[call.__name__ for call in TAKES_TEXT])
def test_str_subclasses_are_texts(printer, call, kind):
    assert call(printer, kind) == call(printer, str)
