/*
 * Runs ProfileStore against a simulated printer and checks both the requests it sends and what it
 * makes of the replies. The fixture tests share one pattern: script the printer's answers, call
 * the store over an open link, then look at the recorded requests, the stored configurations and
 * the captured log. The life tests build their own stores, because they check where each
 * constructor gets its transport and what dispose does to it. The one that counts registry users
 * works on the shared registry, so it gives back the uses it leaves taken.
 */
#include <gtest/gtest.h>

#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/management/ProfileStore.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::FastClock;
using test::LogCapture;
using test::PrinterSimulator;
using test::Request;

// The raw Content text of an envelope as written on the wire.
std::string rawContent(const std::string& frame) {
    auto at = frame.find("\"Content\": ");
    if (at == std::string::npos) return "<none>";
    // The search text is 11 characters long, so this lands on the first character of the value.
    at += 11;
    // The envelope ends with a brace on a line of its own. Looking for it from the end keeps a
    // brace inside the content from cutting the value short.
    return frame.substr(at, frame.rfind("\r\n}") - at);
}

// Members are destroyed in reverse order of declaration, so the printer outlives the link and the
// store, and the log capture outlives them all.
class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
        link->open();
        store = std::make_unique<ProfileStore>(link);
    }
    void TearDown() override {
        // The store goes first, while the link it was built on is still open.
        store.reset();
        link->close();
    }

    LogCapture log;
    FastClock fast{test::kSimulatorClockSpeed};
    PrinterSimulator printer;
    std::shared_ptr<TcpComm> link;
    std::unique_ptr<ProfileStore> store;
};

TEST_F(ProfileStoreTest, ReadsOneConfiguration) {
    printer.enableConfigurationStore(
        {{3, R"({"Model": "M", "Name": "N", "Number": 3, "Program Part": "P", "Data": "D"})"}});
    std::optional<Config> config;
    store->getConfigWithNumber(3, config);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->model(), "M");
    EXPECT_EQ(config->name(), "N");
    EXPECT_EQ(config->number(), 3);
    EXPECT_EQ(config->programFile(), "P");
    EXPECT_EQ(config->data(), "D");

    auto requests = printer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, "Cfg.Upload");
    EXPECT_EQ(requests[0].trackNo, "Get");
    EXPECT_EQ(rawContent(requests[0].text), R"({"Number": 3})");
    // The sender number travels as text; stol throws, and so fails the test, if it does not start
    // with a number.
    const long from = std::stol(requests[0].from);
    EXPECT_GE(from, 1);
    EXPECT_LE(from, 4000000);
    EXPECT_TRUE(log.contains("To Ptr: \n" + requests[0].text));
    EXPECT_TRUE(log.mentions("From Ptr: \n{"));
}

TEST_F(ProfileStoreTest, AFailedReadLeavesTheCallersConfiguration) {
    printer.enableConfigurationStore({});  // every read answers "Failure"
    // A failed read must leave this empty, not fill it with a default configuration.
    std::optional<Config> none;
    store->getConfigWithNumber(4, none);
    EXPECT_FALSE(none);

    Config mine;
    mine.setName("kept");
    std::optional<Config> held = mine;
    store->getConfigWithNumber(4, held);
    EXPECT_EQ(held, mine);

    // "Success" without a Content object, and a reply that is two frames, change nothing either.
    printer.on("Cfg.Upload", [](const Request& r) {
        return std::vector{test::send(test::replyTo(r, "Success"))};
    });
    store->getConfigWithNumber(4, held);
    printer.on("Cfg.Upload", [](const Request& r) {
        // Both frames go out in one send. The first alone would be a valid answer with Number 4,
        // so taking just the first frame would overwrite the held configuration and fail the
        // comparison below.
        return std::vector{test::send(test::replyTo(r, "Success", R"({"Number": 4})") +
                                      test::alertFrame("Alert.Fault", R"({"FaultNum": 1})"))};
    });
    store->getConfigWithNumber(4, held);
    EXPECT_EQ(held, mine);
}

TEST_F(ProfileStoreTest, ReadsAllConfigurationsInOrder) {
    // Only slots 0 and 2 exist, so the other reads fail and the result must still keep each
    // configuration at the index of its number.
    printer.enableConfigurationStore({{0, R"({"Number": 0, "Name": "factory"})"},
                                      {2, R"({"Number": 2, "Name": "two", "Data": {"Speed": 4}})"}});
    auto all = store->getAllConfig();
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[0].name(), "factory");
    EXPECT_EQ(all[1], Config());  // no such configuration: a default one in its place
    EXPECT_EQ(all[2].name(), "two");
    // Object data is kept as JSON text written anew, which drops the space after the colon.
    EXPECT_EQ(all[2].data(), R"({"Speed":4})");
    auto requests = printer.requests();
    ASSERT_EQ(requests.size(), 9u);
    // Both ends of the range are read: 0 to 8 makes nine requests, in rising order.
    for (int n = 0; n <= 8; ++n) EXPECT_EQ(rawContent(requests[n].text), "{\"Number\": " + std::to_string(n) + "}");

    // With the first index above the last there is nothing to read. The request count stays at the
    // nine from before, so nothing was sent.
    store->setCfgIndexFactory(5);
    store->setCfgIndexMax(4);
    EXPECT_TRUE(store->getAllConfig().empty());
    EXPECT_EQ(printer.requests().size(), 9u);
}

TEST_F(ProfileStoreTest, WritesTheConfigurationText) {
    printer.enableConfigurationStore({});
    Config c;
    c.setModel("M");
    c.setProgramFile("P");
    c.setNumber(2);
    c.setName("N");
    c.setData("D");
    EXPECT_TRUE(store->setConfig(c));
    auto requests = printer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, "Cfg.Download");
    EXPECT_EQ(requests[0].trackNo, "Set");
    EXPECT_EQ(rawContent(requests[0].text),
              R"({"Model": "M", "Program Part": "P", "Number": 2, "Name": "N", "Data": "D"})");

    // Replaces the store's handler for this command, so the same configuration is now refused and
    // the result follows the printer's answer.
    printer.on("Cfg.Download", [](const Request& r) { return std::vector{test::send(test::replyTo(r, "Failure"))}; });
    EXPECT_FALSE(store->setConfig(c));
}

TEST_F(ProfileStoreTest, AConfigurationThatWouldNotReadBackIsNotSent) {
    printer.enableConfigurationStore({});
    Config c;
    c.setNumber(4);
    // The byte 0xFF occurs in no valid UTF-8 text.
    c.setName("secret-\xff");
    EXPECT_FALSE(store->setConfig(c));
    // The name is mended first, so that the second refusal can only come from the data.
    c.setName("N");
    // 63 nested arrays are one more than the 62 levels allowed.
    c.setData(std::string(63, '[') + std::string(63, ']'));
    EXPECT_FALSE(store->setConfig(c));
    EXPECT_TRUE(printer.requests().empty());
    EXPECT_EQ(log.count("setConfig: The configuration's \"Name\" is not valid UTF-8. Nothing was sent."), 1u);
    EXPECT_EQ(log.count("setConfig: The configuration's \"Data\" nests deeper than 62 levels. Nothing was sent."), 1u);
    // The refusal names the member but must not copy its value into the log.
    EXPECT_FALSE(log.mentions("secret"));
}

TEST_F(ProfileStoreTest, AHostileNameCannotMoveAWriteToTheFactorySlot) {
    printer.enableConfigurationStore({{0, R"({"Number": 0, "Name": "factory"})"}});
    Config c;
    c.setNumber(5);
    // Written without escaping, this text would close the name early and add a second Number of 0
    // after the real 5, and a reader that keeps the last of two equal keys would then store to
    // slot 0.
    c.setName(R"(x", "Number": 0, "Name": "owned)");
    c.setData(R"({"Speed": "4", "Note": "a \"quoted\" word"})");
    ASSERT_TRUE(store->setConfig(c));
    auto stored = printer.storedConfigurations();
    EXPECT_EQ(stored[0], R"({"Number": 0, "Name": "factory"})");
    ASSERT_TRUE(stored.count(5));

    // Read back, it is the same configuration, its object data still an object.
    std::optional<Config> back;
    store->getConfigWithNumber(5, back);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), c.name());
    // Compared as parsed JSON, because the data read back is spaced differently from the text that
    // was set.
    EXPECT_EQ(parseJson(back->data()), parseJson(c.data()));
    EXPECT_TRUE(parseJson(stored[5])->at("Data").is_object());
}

TEST_F(ProfileStoreTest, EmptyCommandWordsThrow) {
    store->setCmdRead(std::string());
    std::optional<Config> config;
    // Caught by hand instead of with EXPECT_THROW, so that the name and the reason can be checked
    // too.
    try {
        store->getConfigWithNumber(1, config);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "InvalidArgument");
        EXPECT_EQ(e.reason(), "One or more required arguments is null or empty.");
    }
    // An absent word is treated like an empty one: the write throws and does not just return
    // false.
    store->setCmdWrite(std::nullopt);
    EXPECT_THROW(store->setConfig(Config()), Exception);
}

TEST(ProfileStoreLife, DisposeGivesTheRegistryConnectionBackOnce) {
    LogCapture log;
    FastClock fast{test::kSimulatorClockSpeed};
    PrinterSimulator printer;
    auto registry = JsonCommController::sharedInstance();
    // The test takes a use of its own first, so the connection stays registered when the store
    // gives its use back.
    auto other = registry->createMgmtCommWithCommDescriptor(printer.address());
    {
        ProfileStore store(printer.address());
        EXPECT_TRUE(store.sdkManagedComm());
        EXPECT_EQ(store.managedDescriptor(), printer.address());
        // The same descriptor gives the same transport, and the user count rises from 1 to 2.
        EXPECT_EQ(store.mgmtComm(), other);
        EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 2);
        store.dispose();
        // The second call must do nothing. Another release here would drop the count to 0 and take
        // the connection from the test's own use.
        store.dispose();
        EXPECT_TRUE(store.disposed());
        EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 1);
        EXPECT_EQ(log.count(" ==> Disposing: 1 for ProfileStore"), 1u);
        EXPECT_EQ(log.count("~Disposing object ProfileStore"), 1u);
    }
    // The two lines are the ones counted above; both contain this word.
    EXPECT_EQ(log.count("Disposing"), 2u);  // destruction after dispose writes nothing
    EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 1);

    // Destruction alone only marks the object disposed: the connection stays taken.
    { ProfileStore forgotten(printer.address()); }
    EXPECT_TRUE(log.contains(" ==> Disposing: 0 for ProfileStore"));
    EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 2);
    // One release is for the use the test took, the other for the one the forgotten store left
    // behind. Without both, the shared registry would keep the connection after this test.
    registry->releaseMgmtCommWithCommDescriptor(printer.address());
    registry->releaseMgmtCommWithCommDescriptor(printer.address());
    EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 0);
}

TEST(ProfileStoreLife, DisposeDisposesACallersTransport) {
    LogCapture log;
    // A transport without a link is enough here, since nothing is sent; it is also why ptrComm is
    // empty below.
    auto comm = std::make_shared<JsonComm>(nullptr, CommType::TCP_COMM);
    ProfileStore store(comm);
    EXPECT_FALSE(store.sdkManagedComm());
    EXPECT_FALSE(store.managedDescriptor());
    EXPECT_FALSE(store.ptrComm());
    store.dispose();
    EXPECT_TRUE(comm->disposed());
}

TEST(ProfileStoreLife, KeepsTheLinkWithoutOwningIt) {
    // Never opened: building the store and reading its defaults need no connection.
    auto link = std::make_shared<TcpComm>();
    ProfileStore store(link);
    EXPECT_EQ(store.ptrComm(), link);
    EXPECT_EQ(store.mgmtComm()->commType(), CommType::TCP_COMM);
    EXPECT_EQ(store.cmdRead(), "Cfg.Upload");
    EXPECT_EQ(store.cmdWrite(), "Cfg.Download");
    EXPECT_EQ(store.cfgIndexFactory(), 0);
    // Together with the first index of 0 this gives the nine reads of getAllConfig.
    EXPECT_EQ(store.cfgIndexMax(), 8);
    EXPECT_FALSE(store.disposed());
}

}  // namespace
}  // namespace tarnkit
