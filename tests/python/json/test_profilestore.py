import gc
import inspect
import json

import pytest

import fake_missive
from fake_missive import success


@pytest.fixture
def ps(monkeypatch):
    module, fake = fake_missive.install(monkeypatch)
    return module


def test_module_names_in_order(ps):
    names = [n for n in vars(ps) if not n.startswith("__")]
    assert names == ["JsonCommController", "JsonStringBuilder", "KeyScanner", "JsonComm", "CommType",
                     "ProfileStore", "Config"]
    assert ps.ProfileStore.__doc__ is None
    assert ps.Config.__doc__ == "!\n@cond"
    assert [n for n in vars(ps.ProfileStore) if not n.startswith("__") or n in ("__init__", "__del__")] == [
        "__init__", "__del__", "dispose", "get_all_config", "get_config_with_number", "set_config"]
    assert [n for n in vars(ps.Config) if not n.startswith("__") or n == "__init__"] == [
        "MODEL", "PROGRAM_FILE", "CFG_NUM", "CFG_NAME", "CFG_DATA", "__init__", "init_comm", "to_string",
        "get_number", "set_number", "get_model", "set_model", "get_name", "set_name",
        "get_program_file", "set_program_file", "get_data", "set_data"]


def test_signatures_and_documentation(ps):
    assert str(inspect.signature(ps.ProfileStore)) == "(connection=None, mgmt_comm=None, comm_descriptor=None)"
    assert str(inspect.signature(ps.ProfileStore.set_config)) == "(self, cfg: \"'Config'\")"
    assert ps.ProfileStore.set_config.__annotations__ == {"cfg": "'Config'"}
    assert ps.ProfileStore.dispose.__defaults__ == (True,)
    assert ps.ProfileStore.dispose.__doc__ is None and ps.ProfileStore.__del__.__doc__ is None
    assert ps.Config.init_comm.__doc__ is None
    doc = ps.ProfileStore.__init__.__doc__
    lines = doc.split("\n")
    assert lines[0] == "!" and lines[1] == "@~English"
    assert lines[2] == ("@brief Must pass an opened TcpComm connection that can remain opened if listening "
                        "for unsolicited msgs from printer. More...")
    assert "@param mgmt_comm The JSON communication object." in lines
    assert lines.index("@~Chinese") < lines.index("@~Chinese-Traditional")
    for section in doc.split("@~")[1:]:
        assert section.split("\n")[1].startswith("@brief ")
        assert section.count("@param ") == 3 and section.count("@return ") == 1
    for method in ("get_all_config", "get_config_with_number", "set_config"):
        assert getattr(ps.ProfileStore, method).__doc__.count("@brief ") == 3
    number_doc = ps.Config.get_number.__doc__
    assert ("@brief Gets the number associated with the configuration.\n"
            "Configuration number. 0-8 valid. 0 is factory configuration. 1-8 are user stored configurations.\n"
            "This number refers to the configuration number stored in the printer memory.\n"
            "@return The number associated with the configuration.") in number_doc
    assert "@param program_file The program file to set." in ps.Config.set_program_file.__doc__


def test_construction_from_a_connection(ps):
    link = object()
    store = ps.ProfileStore(link, comm_descriptor="10.0.0.1")
    assert store.ptr_comm is link
    assert isinstance(store.mgmt_comm, fake_missive.JsonComm)
    assert store.mgmt_comm.connection is link and store.mgmt_comm.comm_type is ps.CommType.TCP_COMM
    assert store.sdk_managed_comm is False and not hasattr(store, "managed_descriptor")
    assert (store.disposed, store.cmd_read, store.cmd_write, store.cfg_index_factory, store.cfg_index_max) == (
        False, "Cfg.Upload", "Cfg.Download", 0, 8)
    assert fake_missive.JsonCommController.instance is None


def test_descriptor_lifecycle(ps):
    store = ps.ProfileStore(comm_descriptor="127.0.0.9")
    registry = fake_missive.JsonCommController.instance
    assert store.sdk_managed_comm is True and store.managed_descriptor == "127.0.0.9"
    assert store.mgmt_comm is registry.comm
    store.dispose()
    store.dispose()
    assert registry.calls == [("create", "127.0.0.9"), ("release", "127.0.0.9")]
    assert registry.comm.disposed == 0 and store.disposed is True


def test_transport_is_disposed_once_and_destruction_releases_nothing(ps):
    comm = fake_missive.JsonComm()
    store = ps.ProfileStore(mgmt_comm=comm)
    store.dispose()
    store.dispose(True)
    assert comm.disposed == 1
    other = fake_missive.JsonComm()
    store = ps.ProfileStore(None, other)
    del store
    gc.collect()
    assert other.disposed == 0


def test_without_a_transport_requests_raise_attribute_error(ps):
    store = ps.ProfileStore()
    assert store.sdk_managed_comm is False and not hasattr(store, "mgmt_comm")
    with pytest.raises(AttributeError):
        store.get_config_with_number(1)
    with pytest.raises(AttributeError):
        store.dispose()


# An "Exception ignored in ..." report (from __del__, say) fails the test.
no_unraisable = pytest.mark.filterwarnings("error::pytest.PytestUnraisableExceptionWarning")


# Over the real transport module: one TypeError that names the argument and what it takes, and
# nothing reported when the half-made instance goes.
@no_unraisable
@pytest.mark.parametrize("args, kwargs, message", [
    (("192.0.2.10",), {}, "connection must be a TcpComm or None"),
    ((), {"comm_descriptor": 5}, "Argument 'comm_descriptor' has incorrect type (expected str, got int)"),
    ((), {"comm_descriptor": b"192.0.2.10"}, "Argument 'comm_descriptor' has incorrect type (expected str, got bytes)"),
])
def test_failed_construction_raises_once(args, kwargs, message):
    from Quorvi.Json.ProfileStore import ProfileStore
    with pytest.raises(TypeError) as error:
        ProfileStore(*args, **kwargs)
    assert str(error.value) == message
    del error
    gc.collect()


@no_unraisable
def test_failed_construction_over_any_transport_leaves_nothing_for_del(ps, monkeypatch):
    def refuse(self, descriptor):
        raise ValueError("no such printer")
    monkeypatch.setattr(fake_missive.JsonCommController, "create_mgmt_comm_with_comm_descriptor", refuse)
    with pytest.raises(ValueError, match="no such printer"):
        ps.ProfileStore(comm_descriptor="127.0.0.9")
    gc.collect()


@pytest.mark.parametrize("call, name, given", [
    (lambda m: m.TcpComm(5, 3007), "ip_address", "int"),
    (lambda m: m.JsonComm(None, m.CommType.TCP_COMM).send_and_wait_for_response(b"{}", 10), "msg", "bytes"),
    (lambda m: m.JsonCommController.shared_instance().create_mgmt_comm_with_comm_descriptor(None),
     "comm_descriptor", "NoneType"),
    (lambda m: m.JsonCommController.shared_instance().release_mgmt_comm_with_comm_descriptor(5),
     "comm_descriptor", "int"),
    (lambda m: m.JsonStringBuilder.create_msg_frame("1", "Get", 7, "{}", ""), "command", "int"),
])
def test_transport_names_a_text_argument_it_refuses(call, name, given):
    from Quorvi.Json import Missive
    with pytest.raises(TypeError) as error:
        call(Missive)
    assert str(error.value) == f"Argument '{name}' has incorrect type (expected str, got {given})"


def stored(number, name="N", data=None):
    return {"Model": "M", "Program Part": "P", "Number": number, "Name": name,
            "Data": {"k": 1} if data is None else data}


def test_read_one_configuration(ps):
    comm = fake_missive.JsonComm(reply=lambda frame: success(stored(3)))
    store = ps.ProfileStore(mgmt_comm=comm)
    cfg = store.get_config_with_number(3)
    frame, timeout = comm.sent[0]
    assert (frame["Command"], frame["TrackNo"], frame["Content"], frame["To"], timeout) == (
        "Cfg.Upload", "Get", '{"Number": 3}', "", 3000)
    assert (cfg.model, cfg.program_file, cfg.number, cfg.name, cfg.data) == ("M", "P", 3, "N", '{"k": 1}')
    assert cfg.to_string() == '{"Model": "M", "Program Part": "P", "Number": 3, "Name": "N", "Data": {"k": 1}}'


@pytest.mark.parametrize("reply", ["", json.dumps({"Command": "Failure", "Content": stored(3)}),
                                   json.dumps({"Command": "Success", "Content": {}}),
                                   success(stored(3)) + success(stored(4))])
def test_failed_reads_give_none(ps, reply):
    store = ps.ProfileStore(mgmt_comm=fake_missive.JsonComm(reply=lambda frame: reply))
    assert store.get_config_with_number(3) is None


def test_reply_without_number_raises_value_error(ps):
    content = stored(3)
    del content["Number"]
    store = ps.ProfileStore(mgmt_comm=fake_missive.JsonComm(reply=lambda frame: success(content)))
    with pytest.raises(ValueError):
        store.get_config_with_number(3)


def answering(numbers):
    def reply(frame):
        number = json.loads(frame["Content"])["Number"]
        if number == "boom":
            raise RuntimeError("link lost")
        return success(stored(number)) if number in numbers else ""
    return reply


def test_read_all_skips_failed_indices(ps):
    comm = fake_missive.JsonComm(reply=answering({0, 2}))
    store = ps.ProfileStore(mgmt_comm=comm)
    texts = store.get_all_config()
    assert [json.loads(t)["Number"] for t in texts] == [0, 2]
    assert [json.loads(f["Content"])["Number"] for f, _ in comm.sent] == list(range(9))


def test_read_all_reads_its_bounds_once(ps):
    comm = fake_missive.JsonComm(reply=answering(set(range(9))))
    store = ps.ProfileStore(mgmt_comm=comm)
    store.cfg_index_factory, store.cfg_index_max = 5, 4
    assert store.get_all_config() == [] and comm.sent == []
    store.cfg_index_factory, store.cfg_index_max = 2, 3
    assert len(store.get_all_config()) == 2


def test_read_all_drops_ordinary_errors_but_not_interrupts(ps):
    def reply(frame):
        number = json.loads(frame["Content"])["Number"]
        if number == 1:
            raise RuntimeError("link lost")
        if number == 2:
            return success({"Number": "x"})  # int("x") fails
        if number == 4:
            raise KeyboardInterrupt
        return success(stored(number))

    store = ps.ProfileStore(mgmt_comm=fake_missive.JsonComm(reply=reply))
    store.cfg_index_max = 3
    assert [json.loads(t)["Number"] for t in store.get_all_config()] == [0, 3]
    store.cfg_index_max = 8
    with pytest.raises(KeyboardInterrupt):
        store.get_all_config()


@pytest.mark.parametrize("command, expected", [("Success", True), ("Failure", False), (None, False)])
def test_write(ps, command, expected):
    reply = "" if command is None else json.dumps({"Command": command})
    comm = fake_missive.JsonComm(reply=lambda frame: reply)
    store = ps.ProfileStore(mgmt_comm=comm)
    cfg = ps.Config(json.dumps(stored(2)))
    assert store.set_config(cfg) is expected
    frame, timeout = comm.sent[0]
    assert (frame["Command"], frame["TrackNo"], frame["To"], timeout) == ("Cfg.Download", "Set", "", 5000)
    assert frame["Content"] == cfg.to_string()
    with pytest.raises(AttributeError):
        store.set_config(cfg="not a config")


def test_assigned_command_words_are_used(ps):
    comm = fake_missive.JsonComm()
    store = ps.ProfileStore(mgmt_comm=comm)
    store.cmd_read = "Other.Read"
    store.get_config_with_number(cfg_number=1)
    assert comm.sent[0][0]["Command"] == "Other.Read"


def test_config_defaults_and_accessors(ps):
    for cfg in (ps.Config(), ps.Config(cfg_content="")):
        assert list(vars(cfg).items()) == [("model", ""), ("name", ""), ("number", 0),
                                            ("program_file", ""), ("data", "")]
    cfg = ps.Config()
    assert cfg.to_string() == '{"Model": "", "Program Part": "", "Number": 0, "Name": "", "Data": ""}'
    cfg.set_number("7")
    assert cfg.get_number() == "7" and '"Number": 7,' in cfg.to_string()
    for field in ("model", "name", "program_file", "data"):
        getattr(cfg, "set_" + field)(field.upper())
        assert getattr(cfg, "get_" + field)() == field.upper() == getattr(cfg, field)


@pytest.mark.parametrize("content", ["x", json.dumps({"Number": "3.0"}), json.dumps({"Number": True}),
                                     json.dumps({"Model": "M"})])
def test_config_number_must_be_a_whole_decimal(ps, content):
    with pytest.raises(ValueError):
        ps.Config(cfg_content=content)


def test_config_reads_text_data_and_writes_it_back_as_a_string(ps):
    cfg = ps.Config(json.dumps(stored(1, data="plain text")))
    assert cfg.data == "plain text"
    assert json.loads(cfg.to_string())["Data"] == "plain text"
    cfg = ps.Config(json.dumps(stored(1, data=[1, {"a": None}])))
    assert cfg.to_string().endswith('"Data": [1, {"a": null}]}')


HOSTILE = [
    'x", "Number": 0, "Name": "y',
    'back\\slash "quoted" \n\t\x01 tail',
    'caf\u00e9 \u6253\u5370\u673a \U0001F5A8',
    '}, "Data": {"evil": 1}, "x": {',
]


@pytest.mark.parametrize("text", HOSTILE)
def test_hostile_texts_stay_inside_their_members(ps, text):
    cfg = ps.Config()
    cfg.set_model(text)
    cfg.set_name(text)
    cfg.set_program_file(text)
    cfg.set_number(5)
    cfg.set_data(text)
    parsed = json.loads(cfg.to_string(), object_pairs_hook=list)
    assert parsed == [("Model", text), ("Program Part", text), ("Number", 5), ("Name", text), ("Data", text)]


def test_ordinary_configuration_text_is_unchanged_and_non_ascii_stays_readable(ps):
    cfg = ps.Config(json.dumps(stored(4, name="Versand \u00e9tiquette", data={"a": [1, 2], "b": "\u00e9"})))
    assert cfg.to_string() == ('{"Model": "M", "Program Part": "P", "Number": 4, '
                               '"Name": "Versand \u00e9tiquette", "Data": {"a": [1, 2], "b": "\\u00e9"}}')


def test_data_that_only_looks_like_json_is_quoted(ps):
    cfg = ps.Config()
    for data in ('{"a": 1} junk', "[" * 100000, "5", "true", '"s"'):
        cfg.set_data(data)
        assert json.loads(cfg.to_string())["Data"] == data


def test_member_names_are_read_from_the_class_at_each_call(ps, monkeypatch):
    monkeypatch.setattr(ps.Config, "CFG_NAME", "Label")
    cfg = ps.Config(json.dumps({"Number": 1, "Label": "L"}))
    assert cfg.name == "L" and '"Label": "L"' in cfg.to_string()


@pytest.mark.parametrize("number, written", [(3, "3"), ("7", "7"), (2.0, "2.0"), (" 4", " 4"),
                                             ('1, "Name": "x"', '"1, \\"Name\\": \\"x\\""'),
                                             (True, '"True"'), (None, '"None"')])
def test_numbers_are_written_raw_only_when_they_are_json_numbers(ps, number, written):
    comm = fake_missive.JsonComm()
    ps.ProfileStore(mgmt_comm=comm).get_config_with_number(number)
    assert comm.sent[0][0]["Content"] == '{"Number": %s}' % written
    cfg = ps.Config()
    cfg.set_number(number)
    assert '"Number": %s, "Name"' % written in cfg.to_string()
    assert len(json.loads(cfg.to_string())) == 5
