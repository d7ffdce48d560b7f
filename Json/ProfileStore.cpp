// Quorvi.Json.ProfileStore: reads and writes the printer's stored configurations.
//
// ProfileStore reaches the printer only through the package module Missive (transport, registry,
// envelope writer and lookups), whose names it imports when it loads and looks up at each call.
// Config is one configuration; its text escapes every member so that no value can add or move a
// member: "Number" is written as it stands only when it is a JSON number and "Data" only when it
// is a JSON object or array, each otherwise as a JSON string. A read request's number likewise.

#include "pyrt/Class.h"
#include "pyrt/Doc.h"
#include "pyrt/Module.h"

#include <string>
#include <vector>

using pyrt::Call;
using pyrt::Doc;
using pyrt::Ref;

namespace {

// --- Documentation texts ---------------------------------------------------------------------

const Doc& storeInitDoc() {
    // Built on the first call and kept until the process ends, so the c_str() pointer that exec
    // passes on stays valid. The three blocks are the same text in English, Simplified Chinese and
    // Traditional Chinese, in that order; the other documentation functions follow the same
    // pattern.
    static const Doc doc(
        {"Must pass an opened TcpComm connection that can remain opened if listening for unsolicited msgs from printer. More...",
         {},
         {{"connection", "The TCP communication object."},
          {"mgmt_comm", "The JSON communication object."},
          {"comm_descriptor",
           "Descriptor for the communication used to connect with printer, TCP descriptor format: \"ip\" or \"ip:port\" e.g. \"192.0.2.10\" or \"192.0.2.10:3007\". If port is not provided, the default value is used."}},
         "An initialized instance of ProfileStore, or nil if the object could not be created."},
        {"必须传入一个已打开的 TcpComm 连接；如需监听打印机的主动消息，该连接可以保持打开。更多...",
         {},
         {{"connection", "TCP 通信对象。"},
          {"mgmt_comm", "JSON 通信对象。"},
          {"comm_descriptor",
           "用于连接打印机的通信描述符，TCP 描述符格式：\"ip\" 或 \"ip:port\"，例如 \"192.0.2.10\" 或 \"192.0.2.10:3007\"。如果未提供端口，则使用默认值。"}},
         "已初始化的 ProfileStore 实例；如果无法创建该对象，则返回 nil。"},
        {"必須傳入一個已開啟的 TcpComm 連線；如需監聽印表機的主動訊息，該連線可以保持開啟。更多...",
         {},
         {{"connection", "TCP 通訊物件。"},
          {"mgmt_comm", "JSON 通訊物件。"},
          {"comm_descriptor",
           "用於連線印表機的通訊描述元，TCP 描述元格式：\"ip\" 或 \"ip:port\"，例如 \"192.0.2.10\" 或 \"192.0.2.10:3007\"。如果未提供連接埠，則使用預設值。"}},
         "已初始化的 ProfileStore 執行個體；如果無法建立該物件，則傳回 nil。"});
    return doc;
}

const Doc& getAllDoc() {
    static const Doc doc({"Gets all configurations.", {}, {},
                          "An array of Config objects representing all configurations."},
                         {"获取所有配置。", {}, {}, "表示所有配置的 Config 对象数组。"},
                         {"取得所有組態。", {}, {}, "表示所有組態的 Config 物件陣列。"});
    return doc;
}

const Doc& getOneDoc() {
    static const Doc doc(
        {"Gets the configuration with the specified number.", {},
         {{"cfg_number", "The number of the configuration to retrieve."}}},
        {"获取指定编号的配置。", {}, {{"cfg_number", "要获取的配置的编号。"}}},
        {"取得指定編號的組態。", {}, {{"cfg_number", "要取得的組態的編號。"}}});
    return doc;
}

const Doc& setDoc() {
    static const Doc doc(
        {"Sets the specified configuration.", {},
         {{"cfg", "The Config object representing the configuration to set."}},
         "True if the configuration was successfully set, False otherwise."},
        {"设置指定的配置。", {}, {{"cfg", "表示要设置的配置的 Config 对象。"}},
         "如果配置设置成功，则为 True；否则为 False。"},
        {"設定指定的組態。", {}, {{"cfg", "表示要設定的組態的 Config 物件。"}},
         "如果組態設定成功，則為 True；否則為 False。"});
    return doc;
}

const Doc& configInitDoc() {
    static const Doc doc(
        {"cfgContent is data received from printer or data previously saved to file and reloaded.", {},
         {{"cfg_content", "The content of the configuration."}},
         "An initialized instance of Config, or nil if the object could not be created."},
        {"cfgContent 是从打印机接收的数据，或先前保存到文件后重新加载的数据。", {},
         {{"cfg_content", "配置的内容。"}}, "已初始化的 Config 实例；如果无法创建该对象，则返回 nil。"},
        {"cfgContent 是從印表機接收的資料，或先前儲存至檔案後重新載入的資料。", {},
         {{"cfg_content", "組態的內容。"}}, "已初始化的 Config 執行個體；如果無法建立該物件，則傳回 nil。"});
    return doc;
}

const Doc& toStringDoc() {
    static const Doc doc({"The configuration content sent/received from printer.", {}, {},
                          "A string representation of the configuration."},
                         {"发送到打印机或从打印机接收的配置内容。", {}, {}, "配置的字符串表示形式。"},
                         {"傳送至印表機或從印表機接收的組態內容。", {}, {}, "組態的字串表示形式。"});
    return doc;
}

// The getter and setter texts of one Config attribute.
struct AccessorDocs {
    // Both texts carry the same detail paragraphs. They differ in the brief, and in that the
    // getter describes a return value while the setter describes its parameter.
    Doc getter;
    Doc setter;
};

// Fills fixed sentence patterns in three languages with the attribute's noun: "model" gives "Gets
// the model associated with the configuration." for the getter and "The model to set." for the
// setter's parameter. The noun is inserted as it stands, so it must read well in the middle of a
// sentence.
AccessorDocs accessorDocs(const char* what, const char* whatZh, const char* whatTw,
                          std::vector<const char*> details, std::vector<const char*> detailsZh,
                          std::vector<const char*> detailsTw, const char* param) {
    // Doc copies the texts, so the temporaries below may go afterwards.
    std::string en = what, zh = whatZh, tw = whatTw;
    std::string getBriefEn = "Gets the " + en + " associated with the configuration.";
    std::string setBriefEn = "Sets the " + en + " associated with the configuration.";
    std::string getRetEn = "The " + en + " associated with the configuration.";
    std::string setParamEn = "The " + en + " to set.";
    std::string getBriefZh = "获取与配置关联的" + zh + "。";
    std::string setBriefZh = "设置与配置关联的" + zh + "。";
    std::string getRetZh = "与配置关联的" + zh + "。";
    std::string setParamZh = "要设置的" + zh + "。";
    std::string getBriefTw = "取得與組態關聯的" + tw + "。";
    std::string setBriefTw = "設定與組態關聯的" + tw + "。";
    std::string getRetTw = "與組態關聯的" + tw + "。";
    std::string setParamTw = "要設定的" + tw + "。";
    return AccessorDocs{
        Doc({getBriefEn.c_str(), details, {}, getRetEn.c_str()},
            {getBriefZh.c_str(), detailsZh, {}, getRetZh.c_str()},
            {getBriefTw.c_str(), detailsTw, {}, getRetTw.c_str()}),
        Doc({setBriefEn.c_str(), details, {{param, setParamEn.c_str()}}},
            {setBriefZh.c_str(), detailsZh, {{param, setParamZh.c_str()}}},
            {setBriefTw.c_str(), detailsTw, {{param, setParamTw.c_str()}}}),
    };
}

const AccessorDocs& numberDocs() {
    static const AccessorDocs docs = accessorDocs(
        "number", "编号", "編號",
        {"Configuration number. 0-8 valid. 0 is factory configuration. 1-8 are user stored configurations.",
         "This number refers to the configuration number stored in the printer memory."},
        {"配置编号。有效值为 0-8。0 为出厂配置，1-8 为用户存储的配置。", "此编号指打印机内存中存储的配置编号。"},
        {"組態編號。有效值為 0-8。0 為原廠組態，1-8 為使用者儲存的組態。", "此編號指印表機記憶體中儲存的組態編號。"},
        "number");
    return docs;
}

const AccessorDocs& modelDocs() {
    static const AccessorDocs docs = accessorDocs(
        "model", "型号", "型號",
        {"The Model of the printer configuration is valid for.",
         "The configuration can only be downloaded to the printers that match the model."},
        {"该配置适用的打印机型号。", "该配置只能下载到型号相符的打印机。"},
        {"該組態適用的印表機型號。", "該組態只能下載到型號相符的印表機。"}, "model");
    return docs;
}

const AccessorDocs& nameDocs() {
    static const AccessorDocs docs = accessorDocs(
        "name", "名称", "名稱",
        {"The configuration name. This property can be left empty if naming is not desired.",
         "The property can be used to give the configuration a more descriptive name, e.g., \"ShipLabel\".",
         "Note that the name should be kept short to prevent truncation by the printer."},
        {"配置名称。如果不需要命名，此属性可以留空。", "此属性可用于为配置指定更具描述性的名称，例如 \"ShipLabel\"。",
         "请注意名称应保持简短，以免被打印机截断。"},
        {"組態名稱。如果不需要命名，此屬性可以留空。", "此屬性可用於為組態指定更具描述性的名稱，例如 \"ShipLabel\"。",
         "請注意名稱應保持簡短，以免被印表機截斷。"},
        "name");
    return docs;
}

const AccessorDocs& programFileDocs() {
    // The first argument is the noun for the sentences, written with a space, while the last is
    // the Python parameter name, written with an underscore. The latter has to match the param
    // column of the accessor table in exec.
    static const AccessorDocs docs = accessorDocs(
        "program file", "程序文件", "程式檔案",
        {"The printer program file that the configuration can be downloaded to.",
         "If left empty, the printer will not prevent downloading the configuration to a different Program File.",
         "Leave this with the value read from the printer if you want to make sure the configuration is only applied to printers with a matching Program File."},
        {"该配置可以下载到的打印机程序文件。", "如果留空，打印机不会阻止将该配置下载到其他程序文件。",
         "如果要确保该配置只应用于程序文件相符的打印机，请保留从打印机读取的值。"},
        {"該組態可以下載到的印表機程式檔案。", "如果留空，印表機不會阻止將該組態下載到其他程式檔案。",
         "如果要確保該組態只套用於程式檔案相符的印表機，請保留從印表機讀取的值。"},
        "program_file");
    return docs;
}

const AccessorDocs& dataDocs() {
    static const AccessorDocs docs = accessorDocs(
        "data", "数据", "資料",
        {"The printer configuration values. These should not be modified.",
         "These values should not be modified and should only be read, stored for backup purposes, and redownloaded to the printer."},
        {"打印机配置值。不应修改这些值。", "这些值不应被修改，只应读取、存储备份并重新下载到打印机。"},
        {"印表機組態值。不應修改這些值。", "這些值不應被修改，只應讀取、儲存備份並重新下載到印表機。"},
        "data");
    return docs;
}

// --- Configuration texts -----------------------------------------------------------------

// json.dumps(str(value), ensure_ascii=False): a JSON string that keeps ordinary text as it is.
Ref quoted(PyObject* json, PyObject* value) {
    // Converting to str first means that a value of another type also ends up as a JSON string:
    // the integer 5 becomes "5" in quotes, and None becomes "None".
    Ref text = pyrt::toStr(value);
    Ref dumps = pyrt::getAttr(json, "dumps");
    return pyrt::call(dumps.get(), {text.get()}, {{"ensure_ascii", Py_False}});
}

// The data text as it stands when it is a JSON object or array, else as a JSON string.
Ref dataValue(PyObject* json, PyObject* data) {
    // Parsing serves only as a test. The original text is returned, not a new dump of the parsed
    // value, so spacing, member order and the spelling of numbers stay just as they were received.
    Ref text = pyrt::toStr(data);
    Ref loads = pyrt::getAttr(json, "loads");
    PyObject* parsed = pyrt::intoPython([&] { return PyObject_CallOneArg(loads.get(), text.get()); });
    if (parsed) {
        Ref value = Ref::steal(parsed);
        // Valid JSON is not enough: the text 12 parses to an integer and is therefore written as
        // the string "12", while [1, 2] goes in unchanged.
        if (PyDict_Check(value.get()) || PyList_Check(value.get())) return text;
    } else {
        // The pending exception must be taken off before quoted calls into Python again.
        // ValueError covers json's own decode error, and RecursionError covers text nested too
        // deeply to parse; both mean "treat it as a string". Anything else, such as MemoryError or
        // KeyboardInterrupt, goes on to the caller.
        pyrt::Caught caught = pyrt::Caught::fetch();
        if (!caught.matches(PyExc_ValueError) && !caught.matches(PyExc_RecursionError)) caught.reraise();
    }
    return quoted(json, text.get());
}

// str(value) as it stands when it is a JSON number, else as a JSON string, so that a number
// given as text can never add members.
Ref numberValue(PyObject* json, PyObject* value) {
    // The text 3 parses to an integer and is returned as 3. The text 3, "Data": [] fails to parse
    // because of what follows the number, so it comes back as one escaped string and the
    // surrounding object keeps its shape.
    Ref text = pyrt::toStr(value);
    Ref loads = pyrt::getAttr(json, "loads");
    PyObject* parsed = pyrt::intoPython([&] { return PyObject_CallOneArg(loads.get(), text.get()); });
    if (parsed) {
        Ref number = Ref::steal(parsed);
        // Python's bool is a subclass of int, so true would pass the integer check alone; the
        // extra test sends it to quoted, which writes "true" as a string.
        if ((PyLong_Check(number.get()) && !PyBool_Check(number.get())) || PyFloat_Check(number.get())) return text;
    } else {
        pyrt::Caught caught = pyrt::Caught::fetch();
        if (!caught.matches(PyExc_ValueError) && !caught.matches(PyExc_RecursionError)) caught.reraise();
    }
    return quoted(json, text.get());
}

// Python keeps imported modules in sys.modules, so after the first import this is little more than
// a lookup, and no module reference has to be held in a C++ global.
Ref jsonModule() { return Ref::steal(pyrt::intoPython([] { return PyImport_ImportModule("json"); })); }

// --- ProfileStore ----------------------------------------------------------------------------

Ref storeInit(const Call& c) {
    PyObject* self = c[0];
    PyObject* connection = c[1];
    PyObject* mgmtComm = c[2];
    PyObject* descriptor = c[3];
    // The first argument that is true in Python's sense wins, in the order connection, mgmt_comm,
    // comm_descriptor, and the later ones are ignored. This is a truth test, not a test against
    // None, so an empty descriptor counts as not given.
    if (pyrt::truth(connection)) {
        pyrt::setAttr(self, "ptr_comm", connection);
        Ref jsonComm = c.global("JsonComm");
        Ref tcp = pyrt::getAttr(c.global("CommType").get(), "TCP_COMM");
        // The caller's connection is wrapped in a new JsonComm. When the store is disposed,
        // dispose is called on this wrapper, not directly on the connection.
        pyrt::setAttr(self, "mgmt_comm", pyrt::call(jsonComm.get(), {connection, tcp.get()}).get());
        pyrt::setAttr(self, "sdk_managed_comm", Py_False);
    } else if (pyrt::truth(mgmtComm)) {
        // The caller's object is used directly, and dispose(True) calls its dispose method too. A
        // caller who shares it with other code must take that into account.
        pyrt::setAttr(self, "mgmt_comm", mgmtComm);
        pyrt::setAttr(self, "sdk_managed_comm", Py_False);
    } else if (pyrt::truth(descriptor)) {
        // The flag makes dispose hand the connection back through the registry instead of
        // disposing it directly. The descriptor is kept because the release call names the
        // connection by the same descriptor that created it.
        pyrt::setAttr(self, "sdk_managed_comm", Py_True);
        pyrt::setAttr(self, "managed_descriptor", descriptor);
        Ref registry = pyrt::callMethod(c.global("JsonCommController").get(), "shared_instance");
        Ref comm = pyrt::callMethod(registry.get(), "create_mgmt_comm_with_comm_descriptor", {descriptor});
        pyrt::setAttr(self, "mgmt_comm", comm.get());
    } else {
        pyrt::setAttr(self, "sdk_managed_comm", Py_False);
    }
    // Set only once the transport branch has finished, because __del__ reads the presence of this
    // attribute as the sign that construction got this far. Moving it up would make __del__ call
    // dispose on a half-built store.
    pyrt::setAttr(self, "disposed", Py_False);
    // The command words are instance attributes, and request fetches them by attribute name. The
    // two indices below bound the loop in getAllConfig, both ends included.
    pyrt::setAttr(self, "cmd_read", pyrt::str("Cfg.Upload").get());
    pyrt::setAttr(self, "cmd_write", pyrt::str("Cfg.Download").get());
    pyrt::setAttr(self, "cfg_index_factory", pyrt::integer(0).get());
    pyrt::setAttr(self, "cfg_index_max", pyrt::integer(8).get());
    return pyrt::none();
}

// dispose(False); an instance whose __init__ raised has no `disposed` and holds nothing to give
// back, so its destruction does nothing instead of reporting an AttributeError it cannot raise.
Ref storeDel(const Call& c) {
    if (!pyrt::intoPython([&] { return PyObject_HasAttrString(c[0], "disposed"); })) return pyrt::none();
    // Passing False means that destruction only marks the store as disposed; the transport is not
    // touched from here.
    pyrt::callMethod(c[0], "dispose", {Py_False});
    return pyrt::none();
}

// Gives the transport back at most once: after a call has completed, later calls return at the
// first test. An explicit dispose() takes the default True and releases. dispose(False) sets only
// the flag, so a dispose(True) after it no longer releases anything.
Ref dispose(const Call& c) {
    PyObject* self = c[0];
    if (pyrt::truth(pyrt::getAttr(self, "disposed").get())) return pyrt::none();
    if (pyrt::truth(c[1])) {
        if (pyrt::truth(pyrt::getAttr(self, "sdk_managed_comm").get())) {
            Ref registry = pyrt::callMethod(c.global("JsonCommController").get(), "shared_instance");
            Ref descriptor = pyrt::getAttr(self, "managed_descriptor");
            pyrt::callMethod(registry.get(), "release_mgmt_comm_with_comm_descriptor", {descriptor.get()});
        } else {
            pyrt::callMethod(pyrt::getAttr(self, "mgmt_comm").get(), "dispose");
        }
    }
    // Marked last, so if the release above raises, the store still counts as not disposed and the
    // call can be repeated.
    pyrt::setAttr(self, "disposed", Py_True);
    return pyrt::none();
}

// One request: the frame with a fresh identifier, the transport's reply text.
Ref request(const Call& c, const char* track, const char* command, PyObject* content, int timeout) {
    // The command argument is the name of an attribute on self, not the command word: "cmd_read"
    // leads to "Cfg.Upload". The content must already be JSON text, since it is handed to the
    // frame builder without any escaping here.
    PyObject* self = c[0];
    Ref builder = c.global("JsonStringBuilder");
    Ref from = pyrt::callMethod(builder.get(), "get_random_id_json");
    Ref word = pyrt::getAttr(self, command);
    // The unnamed strings in the argument list live until the end of this full expression, so
    // their raw pointers are valid throughout the call.
    Ref frame = pyrt::callMethod(builder.get(), "create_msg_frame",
                                 {from.get(), pyrt::str(track).get(), word.get(), content, pyrt::str("").get()});
    Ref comm = pyrt::getAttr(self, "mgmt_comm");
    return pyrt::callMethod(comm.get(), "send_and_wait_for_response", {frame.get(), pyrt::integer(timeout).get()});
}

// Asks for one configuration and returns a Config, or None when the reply does not report success
// or its Content is empty. For the number 3 the request content is {"Number": 3}; for the text abc
// it is {"Number": "abc"}. The range is not checked here, and errors raised by the transport or by
// Config's constructor reach the caller.
Ref getConfigWithNumber(const Call& c) {
    Ref number = numberValue(jsonModule().get(), c[1]);
    Ref content = pyrt::strFormat("{\"Number\": %U}", number.get());
    Ref reply = request(c, "Get", "cmd_read", content.get(), 3000);
    Ref scanner = c.global("KeyScanner");
    if (pyrt::truth(pyrt::callMethod(scanner.get(), "is_command_success_in_json", {reply.get()}).get())) {
        Ref json = pyrt::callMethod(scanner.get(), "get_key_value", {pyrt::str("Content").get(), reply.get()});
        if (pyrt::truth(json.get())) {
            return pyrt::call(c.global("Config").get(), {}, {{"cfg_content", json.get()}});
        }
    }
    return pyrt::none();
}

// Reads each index in turn with a separate request and collects the to_string texts, not the
// Config objects. Failed indices leave no gap or placeholder, so a position in the list does not
// tell the configuration number; the Number member inside the text does.
Ref getAllConfig(const Call& c) {
    PyObject* self = c[0];
    Ref result = Ref::steal(pyrt::intoPython([] { return PyList_New(0); }));
    Ref first = pyrt::getAttr(self, "cfg_index_factory");
    Ref last = pyrt::getAttr(self, "cfg_index_max");
    Ref one = pyrt::integer(1);
    // Python's range leaves out its end, so one is added: 0 and 8 give range(0, 9), which covers
    // the nine indices 0 to 8.
    Ref end = Ref::steal(pyrt::intoPython([&] { return PyNumber_Add(last.get(), one.get()); }));
    Ref indices = pyrt::call(c.global("range").get(), {first.get(), end.get()});
    Ref iterator = Ref::steal(pyrt::intoPython([&] { return PyObject_GetIter(indices.get()); }));
    // PyIter_Next returns null both at the end and on an error, so the loop stops in either case
    // and the check after it tells the two apart.
    while (Ref index = Ref::maybe(pyrt::intoPython([&] { return PyIter_Next(iterator.get()); }))) {
        Ref text;
        const bool raised = pyrt::raises([&] {
            // For an index without a usable reply this returns None. The to_string call on None
            // then raises AttributeError, which the handler below treats like any other failed
            // read, so such an index is skipped as well.
            Ref config = pyrt::callMethod(self, "get_config_with_number", {index.get()});
            text = pyrt::callMethod(config.get(), "to_string");
        });
        if (raised) {
            // A failed read only drops its index; KeyboardInterrupt and SystemExit go on.
            pyrt::Caught caught = pyrt::Caught::fetch();
            if (!caught.matches(PyExc_Exception)) caught.reraise();
            continue;
        }
        pyrt::append(result.get(), text.get());
    }
    // Without this check an iteration that broke off with an error would return a shortened list
    // while an exception was still pending.
    if (PyErr_Occurred()) throw pyrt::Error{};
    return result;
}

// Sends the configuration's own text as the content, so the target number travels only inside it,
// as the Number member. The result is KeyScanner's verdict on the reply; a refused write is
// reported by that value, whereas a failing transport call raises.
Ref setConfig(const Call& c) {
    Ref json = pyrt::callMethod(c[1], "to_string");
    Ref reply = request(c, "Set", "cmd_write", json.get(), 5000);
    return pyrt::callMethod(c.global("KeyScanner").get(), "is_command_success_in_json", {reply.get()});
}

// --- Config ----------------------------------------------------------------------------------

const char* const kMemberNames[] = {"MODEL", "PROGRAM_FILE", "CFG_NUM", "CFG_NAME", "CFG_DATA"};

Ref configInit(const Call& c) {
    PyObject* self = c[0];
    PyObject* content = c[1];
    // Runs before anything is read, so that all five fields exist even when there is no content
    // and the constructor returns early.
    pyrt::callMethod(self, "init_comm");
    if (!pyrt::truth(content)) return pyrt::none();
    // Goes through the class constant to the JSON name, for instance from PROGRAM_FILE to "Program
    // Part", and then looks that name up in the content. toString uses the same constants, so
    // reading and writing agree on the names.
    auto read = [&](const char* member) {
        Ref name = pyrt::getAttr(c.global("Config").get(), member);
        return pyrt::callMethod(c.global("KeyScanner").get(), "get_key_value", {name.get(), content});
    };
    pyrt::setAttr(self, "model", read("MODEL").get());
    pyrt::setAttr(self, "name", read("CFG_NAME").get());
    // The number is stored as a Python int. Text that is not an integer, or a None, makes int()
    // raise and the construction fail; within getAllConfig that index is then dropped.
    Ref number = pyrt::call(c.global("int").get(), {read("CFG_NUM").get()});
    pyrt::setAttr(self, "number", number.get());
    pyrt::setAttr(self, "program_file", read("PROGRAM_FILE").get());
    pyrt::setAttr(self, "data", read("CFG_DATA").get());
    return pyrt::none();
}

// Gives every field its default. All four text fields can share one string object because Python
// strings are immutable. The default number 0 is also the index that ProfileStore uses for the
// factory configuration.
Ref initComm(const Call& c) {
    PyObject* self = c[0];
    Ref empty = pyrt::str("");
    pyrt::setAttr(self, "model", empty.get());
    pyrt::setAttr(self, "name", empty.get());
    pyrt::setAttr(self, "number", pyrt::integer(0).get());
    pyrt::setAttr(self, "program_file", empty.get());
    pyrt::setAttr(self, "data", empty.get());
    return pyrt::none();
}

Ref toString(const Call& c) {
    PyObject* self = c[0];
    Ref json = jsonModule();
    Ref config = c.global("Config");
    // The order must match kMemberNames, because the loop below pairs names and values by
    // position. Swapping two entries in only one of the arrays would write values under the wrong
    // names.
    Ref values[] = {
        quoted(json.get(), pyrt::getAttr(self, "model").get()),
        quoted(json.get(), pyrt::getAttr(self, "program_file").get()),
        numberValue(json.get(), pyrt::getAttr(self, "number").get()),
        quoted(json.get(), pyrt::getAttr(self, "name").get()),
        dataValue(json.get(), pyrt::getAttr(self, "data").get()),
    };
    // Joined by hand because the values are already finished pieces of JSON; running them through
    // json.dumps again would turn the number and the data object into strings. The result has the
    // form {"Model": "A", "Program Part": "B", "Number": 3, "Name": "C", "Data": {}}.
    std::string text = "{";
    // The limit 5 is the length of both arrays, so a new member needs an entry in each of them and
    // a higher limit here.
    for (std::size_t i = 0; i < 5; ++i) {
        if (i) text += ", ";
        Ref name = pyrt::getAttr(config.get(), kMemberNames[i]);
        text += pyrt::utf8(quoted(json.get(), name.get()).get()) + ": " + pyrt::utf8(values[i].get());
    }
    text += "}";
    return pyrt::str(text);
}

template <const char* const* Name>
Ref getter(const Call& c) { return pyrt::getAttr(c[0], *Name); }

// Stores the value without checking or converting it; that is left to toString. After
// set_number("3") the field holds a string, yet it is written as the bare number 3, while "abc"
// would be written in quotes.
template <const char* const* Name>
Ref setter(const Call& c) {
    pyrt::setAttr(c[0], *Name, c[1]);
    return pyrt::none();
}

// A string literal cannot be a template argument, but the address of a constant with static
// storage can. That is why getter and setter take pointers to these names, giving each attribute
// its own plain function.
constexpr const char* kNumber = "number";
constexpr const char* kModel = "model";
constexpr const char* kName = "name";
constexpr const char* kProgramFile = "program_file";
constexpr const char* kData = "data";

void exec(pyrt::Module& m) {
    // Comes first so that the names are in the module's globals, where the method bodies look them
    // up through c.global when they run.
    m.importFrom("Missive", {"JsonCommController", "JsonStringBuilder", "KeyScanner", "JsonComm", "CommType"});

    pyrt::ClassBuilder store(m.globals(), "ProfileStore");
    // The defaults belong to the last parameters, as in Python: three values for four parameters
    // leave self without one, and dispose's single True belongs to disposing.
    store.method({"__init__", {{"self"}, {"connection"}, {"mgmt_comm"}, {"comm_descriptor"}}, nullptr,
                  pyrt::Check::Any, storeInitDoc().c_str()},
                 storeInit, {Py_None, Py_None, Py_None})
        .method({"__del__", {{"self"}}}, storeDel)
        .method({"dispose", {{"self"}, {"disposing"}}}, dispose, {Py_True})
        .method({"get_all_config", {{"self"}}, nullptr, pyrt::Check::Any, getAllDoc().c_str()}, getAllConfig)
        .method({"get_config_with_number", {{"self"}, {"cfg_number"}}, nullptr, pyrt::Check::Any,
                 getOneDoc().c_str()},
                getConfigWithNumber)
        .method({"set_config", {{"self"}, {"cfg", "'Config'"}}, nullptr, pyrt::Check::Any, setDoc().c_str()},
                setConfig);
    // Config is not defined yet at this point. That does no harm, since getConfigWithNumber looks
    // it up by name only when it is called.
    m.add("ProfileStore", store.build().get());

    pyrt::ClassBuilder config(m.globals(), "Config");
    config.doc("!\n@cond")
        .attr("MODEL", pyrt::str("Model").get())
        .attr("PROGRAM_FILE", pyrt::str("Program Part").get())
        .attr("CFG_NUM", pyrt::str("Number").get())
        .attr("CFG_NAME", pyrt::str("Name").get())
        .attr("CFG_DATA", pyrt::str("Data").get())
        .method({"__init__", {{"self"}, {"cfg_content"}}, nullptr, pyrt::Check::Any, configInitDoc().c_str()},
                configInit, {Py_None})
        .method({"init_comm", {{"self"}}}, initComm)
        .method({"to_string", {{"self"}}, nullptr, pyrt::Check::Any, toStringDoc().c_str()}, toString);
    struct Accessor {
        const char* get;
        const char* set;
        const char* param;
        // A reference is enough here because the documentation functions return objects with
        // static storage, which outlive this table.
        const AccessorDocs& docs;
        pyrt::Body getBody;
        pyrt::Body setBody;
    };
    // Each row ties together the two Python method names, the setter's parameter name, the texts
    // and the two functions. All parts of a row must concern the same attribute, as nothing checks
    // this.
    const Accessor accessors[] = {
        {"get_number", "set_number", "number", numberDocs(), getter<&kNumber>, setter<&kNumber>},
        {"get_model", "set_model", "model", modelDocs(), getter<&kModel>, setter<&kModel>},
        {"get_name", "set_name", "name", nameDocs(), getter<&kName>, setter<&kName>},
        {"get_program_file", "set_program_file", "program_file", programFileDocs(), getter<&kProgramFile>,
         setter<&kProgramFile>},
        {"get_data", "set_data", "data", dataDocs(), getter<&kData>, setter<&kData>},
    };
    for (const Accessor& a : accessors) {
        config.method({a.get, {{"self"}}, nullptr, pyrt::Check::Any, a.docs.getter.c_str()}, a.getBody)
            .method({a.set, {{"self"}, {a.param}}, nullptr, pyrt::Check::Any, a.docs.setter.c_str()}, a.setBody);
    }
    // The class is built only after the loop has added the accessors, so that they are part of the
    // finished type.
    m.add("Config", config.build().get());
}

}  // namespace

PYRT_MODULE(ProfileStore, exec)
