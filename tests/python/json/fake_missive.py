"""A stand-in for the package module Missive that records every call ProfileStore makes."""

import enum
import json
import sys
import types

from Quorvi.Json.KeyScanner import KeyScanner


class CommType(enum.Enum):
    USB_COMM = 0
    BT_COMM = 1
    TCP_COMM = 2


class JsonStringBuilder:
    next_id = 0

    @staticmethod
    def get_random_id_json():
        JsonStringBuilder.next_id += 1
        return str(JsonStringBuilder.next_id)

    @staticmethod
    def create_msg_frame(from_id, track_id, command, content, to_id):
        return json.dumps({"Command": command, "From": from_id, "To": to_id, "TrackNo": track_id,
                           "Content": content})


class JsonComm:
    """A transport that answers each frame through reply(frame_dict) -> text."""

    def __init__(self, connection=None, comm_type=None, reply=None):
        self.connection = connection
        self.comm_type = comm_type
        self.reply = reply or (lambda frame: "")
        self.sent = []
        self.disposed = 0

    def send_and_wait_for_response(self, frame, timeout):
        self.sent.append((json.loads(frame), timeout))
        return self.reply(json.loads(frame))

    def dispose(self):
        self.disposed += 1


class JsonCommController:
    instance = None

    def __init__(self):
        self.calls = []
        self.comm = JsonComm()

    @staticmethod
    def shared_instance():
        if JsonCommController.instance is None:
            JsonCommController.instance = JsonCommController()
        return JsonCommController.instance

    def create_mgmt_comm_with_comm_descriptor(self, descriptor):
        self.calls.append(("create", descriptor))
        return self.comm

    def release_mgmt_comm_with_comm_descriptor(self, descriptor):
        self.calls.append(("release", descriptor))


def install(monkeypatch):
    """Puts a fresh stand-in under Quorvi.Json.Missive and loads ProfileStore over it."""
    fake = types.ModuleType("Quorvi.Json.Missive")
    for cls in (CommType, JsonStringBuilder, JsonComm, JsonCommController):
        setattr(fake, cls.__name__, cls)
    fake.KeyScanner = KeyScanner
    JsonCommController.instance = None
    monkeypatch.setitem(sys.modules, "Quorvi.Json.Missive", fake)
    monkeypatch.delitem(sys.modules, "Quorvi.Json.ProfileStore", raising=False)
    import importlib
    module = importlib.import_module("Quorvi.Json.ProfileStore")
    # Not through monkeypatch, whose undo would put this module back for later imports.
    del sys.modules["Quorvi.Json.ProfileStore"]
    return module, fake


def success(content):
    return json.dumps({"Command": "Success", "From": "p", "Content": content})
