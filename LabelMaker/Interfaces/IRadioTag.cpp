// Quorvi.LabelMaker.Interfaces.IRadioTag: a write to an RFID tag, printer-neutral. The password
// types, the memory blocks, the protocols of the parts of a write and the base ARfidWrite.

#include "LabelMaker/Interfaces/Interface.h"

namespace {

using namespace interfaces;

// Publishes the vocabulary for writing to an RFID tag: two enumerations, four protocols and a base
// class that stores the settings of one write. exec adds the enumerations first, because the
// protocols name them in annotations and the base class takes its starting values from them.
// ARfidWrite combines three of the protocols in one flat object and leaves its text form to
// subclasses. The class texts are looked up in this table by class name.
const quorvi::Brief kBriefs[] = {
    {"RfidPasswordTypeEnum",
     {"Passwords for accessing/securing memory areas on tags that support this feature.",
      {"- NONE: No password.", "- LOCK: Allows for modification of data in future if correct password provided.",
       "- PERMA_LOCK: Prevents further modification of data.", "- UNLOCK: Unlock block so that it can be overwritten.",
       "- PERMA_UNLOCK: Cannot be locked."}},
     {"用于在支持此功能的标签上访问或保护存储区的密码。",
      {"- NONE: 无密码。", "- LOCK: 提供正确密码时，今后仍可修改数据。", "- PERMA_LOCK: 禁止再修改数据。",
       "- UNLOCK: 解锁存储块，使其可以被覆盖。", "- PERMA_UNLOCK: 无法被锁定。"}},
     {"用於在支援此功能的標籤上存取或保護記憶區的密碼。",
      {"- NONE: 無密碼。", "- LOCK: 提供正確密碼時，日後仍可修改資料。", "- PERMA_LOCK: 禁止再修改資料。",
       "- UNLOCK: 解鎖記憶區塊，使其可以被覆寫。", "- PERMA_UNLOCK: 無法被鎖定。"}}},
    {"RfidMemBlockEnum",
     {"RFID memory block selection.",
      {"- INVALID_MEM_BLOCK: Invalid memory block for initialization.", "- EPC: Electronic Product Code.",
       "- TID: Tag Identification (read-only).", "- USER: User memory.",
       "- ACCESS_CODE: Access code (typically 4 bytes).", "- KILL_CODE: Kill code (typically 4 bytes).",
       "- PC: Protocol Control Word (16 bits, Gen 2 tags only).", "- RESERVE: Reserved memory."}},
     {"RFID 存储块选择。",
      {"- INVALID_MEM_BLOCK: 用于初始化的无效存储块。", "- EPC: 电子产品代码。", "- TID: 标签识别码（只读）。",
       "- USER: 用户存储区。", "- ACCESS_CODE: 访问码（通常为 4 字节）。", "- KILL_CODE: 灭活码（通常为 4 字节）。",
       "- PC: 协议控制字（16 位，仅限 Gen 2 标签）。", "- RESERVE: 保留存储区。"}},
     {"RFID 記憶區塊選擇。",
      {"- INVALID_MEM_BLOCK: 用於初始化的無效記憶區塊。", "- EPC: 電子產品代碼。", "- TID: 標籤識別碼（唯讀）。",
       "- USER: 使用者記憶區。", "- ACCESS_CODE: 存取碼（通常為 4 位元組）。", "- KILL_CODE: 銷毀碼（通常為 4 位元組）。",
       "- PC: 協定控制字（16 位元，僅限 Gen 2 標籤）。", "- RESERVE: 保留記憶區。"}}},
    {"IRadioTagBankSelect",
     {"A protocol defining the interface for RFID memory block selection classes."},
     {"定义 RFID 存储块选择类接口的协议。"},
     {"定義 RFID 記憶區塊選擇類別介面的協定。"}},
    {"IRadioTagPassword",
     {"For cases where memory access is password protected."},
     {"用于存储区访问受密码保护的情况。"},
     {"用於記憶區存取受密碼保護的情況。"}},
    {"IRadioTagBitField",
     {"A protocol defining the interface for RFID write classes."},
     {"定义 RFID 写入类接口的协议。"},
     {"定義 RFID 寫入類別介面的協定。"}},
    {"IRadioTagWrite",
     {"Write to different areas or memory blocks of an RFID tag."},
     {"写入 RFID 标签的不同区域或存储块。"},
     {"寫入 RFID 標籤的不同區域或記憶區塊。"}},
    {"ARfidWrite", {"Base class for ARfidWrite."}, {"ARfidWrite 的基类。"}, {"ARfidWrite 的基底類別。"}},
};

// Unlike the class texts, this one is passed with the englishMarker option switched off.
const Doc kStrDoc({"Subclasses should implement this method."}, {"子类应实现此方法。"}, {"子類別應實作此方法。"},
                  {.englishMarker = false});

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("abc", {"ABC", "abstractmethod"}, 0);
    m.importFrom("typing", {"Protocol", "Optional"}, 0);

    // Both enumerations number their members from 0 without gaps, so a member inserted in the
    // middle would shift the values after it.
    m.enumeration("RfidPasswordTypeEnum",
                  {{"NONE", 0}, {"LOCK", 1}, {"PERMA_LOCK", 2}, {"UNLOCK", 3}, {"PERMA_UNLOCK", 4}},
                  briefDoc(kBriefs, "RfidPasswordTypeEnum").c_str());
    // The returned enumeration is kept because the constructor of ARfidWrite needs one of its
    // members as a default argument.
    Ref memBlock = m.enumeration("RfidMemBlockEnum",
                                 {{"INVALID_MEM_BLOCK", 0}, {"EPC", 1}, {"TID", 2}, {"USER", 3}, {"ACCESS_CODE", 4},
                                  {"KILL_CODE", 5}, {"PC", 6}, {"RESERVE", 7}},
                                 briefDoc(kBriefs, "RfidMemBlockEnum").c_str());

    m.protocol("IRadioTagBankSelect", {"Protocol"}, {{"memory", "RfidMemBlockEnum"}},
               briefDoc(kBriefs, "IRadioTagBankSelect").c_str());
    // The password is held as text next to its type, so the two have to be kept in step by whoever
    // sets them.
    m.protocol("IRadioTagPassword", {"Protocol"}, {{"password_type", "RfidPasswordTypeEnum"}, {"password", "str"}},
               briefDoc(kBriefs, "IRadioTagPassword").c_str());
    // The data is a str and the offset an int, and the protocol itself sets no limit on either.
    m.protocol("IRadioTagBitField", {"Protocol"}, {{"offset_from_start", "int"}, {"data", "str"}},
               briefDoc(kBriefs, "IRadioTagBitField").c_str());
    // Here password and data are objects that follow the two protocols above, and the password may
    // be None. In ARfidWrite the same two names hold plain strings, so code that reads them has to
    // know which shape it was given.
    m.protocol("IRadioTagWrite", {"Protocol"},
               {{"memory", "RfidMemBlockEnum"}, {"password", "Optional[IRadioTagPassword]"},
                {"data", "IRadioTagBitField"}},
               briefDoc(kBriefs, "IRadioTagWrite").c_str());

    // The default is the enumeration member itself, fetched once while the module loads. This Ref
    // stays alive until exec ends, so the raw pointer in the defaults below is valid for the whole
    // definition.
    Ref epc = pyrt::getAttr(memBlock.get(), "EPC");
    // The two defaults belong to the last two parameters, mem_block and data, so ARfidWrite() is a
    // valid call and selects the EPC block. The caller chooses only those two values;
    // password_type starts as NONE and offset_from_start as 0, and they are changed afterwards
    // through the attributes. Only data carries a type check. __str__ is an ordinary method and
    // not an abstract one, so the base class can be instantiated even though its text form is left
    // to subclasses.
    m.define(m.cls("ARfidWrite")
                 .bases({"IRadioTagBankSelect", "IRadioTagBitField", "IRadioTagPassword"})
                 .doc(briefDoc(kBriefs, "ARfidWrite").c_str())
                 .method({"__init__", {{"self"}, {"mem_block", "RfidMemBlockEnum"}, {"data", "str", Check::Str}}},
                         bodies::setAttrs({{"memory", bodies::arg("mem_block")},
                                           {"password_type", bodies::global("RfidPasswordTypeEnum", "NONE")},
                                           {"password", bodies::constant(pyrt::str(""))},
                                           {"data", bodies::arg("data")},
                                           {"offset_from_start", bodies::constant(pyrt::integer(0))}}),
                         {epc.get(), pyrt::str("").get()})
                 .method({"__str__", {{"self"}}, "str", Check::Any, kStrDoc.c_str()}, bodies::notImplemented()));
}

}  // namespace

PYRT_MODULE(IRadioTag, exec)
