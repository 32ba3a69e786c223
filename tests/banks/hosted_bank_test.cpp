// Hosted banks against a real HTTPS server on the loopback address, started
// here with a certificate from a test CA made here with openssl: caching by
// pin, refusals before any request, network failures, and hostile archives
// that must never write outside the staging folder or leave a cache entry.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bank_fixture.h"
#include "banks/hosted_bank.h"
#include "banks/runtime_bank.h"
#include "zip_builder.h"

// The process environment, passed to the spawned server so that it inherits this process's
// environment.
extern char** environ;

namespace velto::test {
namespace {

namespace fs = std::filesystem;

// This appends shell redirection so openssl prints nothing, then asserts exit status 0. A gtest
// ASSERT in a void helper returns only from this helper, so the caller goes on after recording the
// failure.
void run(const std::string& command) { ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command; }

// This reads a whole file as text. A file that cannot be opened gives an empty string, which
// running() depends on when the port file never appeared.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HttpsServer {
public:
    // The constructor makes the certificates and spawns the Python server with the served folder
    // as its root. It then polls for the port file up to 1000 times, 10 ms apart, which is about
    // 10 s. If the file never shows up, port_ stays empty and every test's SetUp fails.
    HttpsServer() {
        makeCertificates();
        const std::string portFile = certs_.file("port");
        const std::vector<std::string> args = {
            "python3", VELTO_HTTPS_TEST_SERVER,   "--root", served_.path(), "--cert",      certs_.file("server.pem"),
            "--key",   certs_.file("server.key"), "--log",  logPath(),      "--port-file", portFile};
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // A failed spawn aborts the whole test binary instead of failing one test.
        if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) std::abort();
        for (int wait = 0; wait < 1000 && !fs::exists(portFile); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        port_ = readText(portFile);
    }
    // SIGTERM then waitpid, so the child is reaped before the temp folders it uses are removed.
    ~HttpsServer() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    bool running() const { return !port_.empty(); }
    // The scheme parameter lets a test build an http URL to the same server, to check that plain
    // http is refused.
    std::string url(const std::string& name, const char* scheme = "https") const {
        return std::string(scheme) + "://127.0.0.1:" + port_ + "/" + name;
    }
    // This writes the bytes into the server's root and returns their https URL. Serving the same
    // name again replaces the earlier bytes.
    std::string serve(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        served_.write(name, bytes);
        return url(name);
    }
    std::string logPath() const { return certs_.file("requests.log"); }
    // This counts newlines in the request log the server was pointed at. Tests compare counts
    // before and after a fetch, so only differences matter.
    std::size_t requestCount() const {
        const std::string log = readText(logPath());
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    }
    std::string caBundle() const { return certs_.file("ca.pem"); }
    std::string otherCaBundle() const { return certs_.file("other-ca.pem"); }

private:
    void makeCertificates() {
        const std::string dir = certs_.path();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        run("openssl req -x509" + ec + " -keyout " + dir + "/ca.key -out " + dir +
            "/ca.pem -days 2 -subj /CN=VeltoTestCA");
        run("openssl req -x509" + ec + " -keyout " + dir + "/other.key -out " + dir +
            "/other-ca.pem -days 2 -subj /CN=OtherCA");
        run("openssl req" + ec + " -keyout " + dir + "/server.key -out " + dir + "/server.csr -subj /CN=127.0.0.1");
        certs_.write("san.cnf", std::string("subjectAltName=IP:127.0.0.1\n"));
        run("openssl x509 -req -in " + dir + "/server.csr -CA " + dir + "/ca.pem -CAkey " + dir +
            "/ca.key -CAcreateserial -days 2 -extfile " + dir + "/san.cnf -out " + dir + "/server.pem");
    }

    // certs_ holds the keys, certificates, port file and request log; served_ is the server's
    // document root.
    TempFolder certs_;
    TempFolder served_;
    pid_t pid_ = 0;
    std::string port_;
};

// One server shared by every test in the suite, so request counts accumulate across tests.
HttpsServer* server = nullptr;

class HostedBankTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new HttpsServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // Each test gets its own data folder as XDG_DATA_HOME, so the cache lands under data_ (see
    // cacheRoot). CURL_CA_BUNDLE names the test CA, and the certificate test relies on the fetch
    // honouring it.
    void SetUp() override {
        ASSERT_TRUE(server->running());
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        setenv("CURL_CA_BUNDLE", server->caBundle().c_str(), 1);
    }
    // Unset so the variables do not leak into later suites.
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("CURL_CA_BUNDLE");
    }

    std::string cacheRoot() const { return data_.path() + "/Velto/banks"; }

    // Nothing but the empty cache folder exists under the data folder.
    void expectNoCacheEntry() const {
        // Walks everything under the data folder; any other path fails and is printed.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data_.path())) {
            const std::string path = entry.path().string();
            EXPECT_TRUE(path == data_.path() + "/Velto" || path == cacheRoot()) << path;
        }
    }

    // Results land in the members path and error, which persist until the next fetch overwrites
    // them.
    bool fetch(const std::string& url, const std::string& pin, HostedFetchLimits limits = {}) {
        return fetchHostedBank(url, pin, path, error, limits);
    }

    TempFolder data_;
    std::string path, error;
};

// A small valid bank as zip entries, under `prefix`.
std::vector<ZipEntry> bankEntries(const std::string& prefix) {
    // Reads the sample bank's files as binary strings to use as zip entry contents.
    SampleBank bank;
    const auto file = [&](const std::string& name) {
        std::ifstream in(bank.file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    return {{ZipEntry::kFile, prefix + "bank.json", file("bank.json")},
            {ZipEntry::kFile, prefix + "tone.wav", file("tone.wav")},
            {ZipEntry::kFile, prefix + "piano.json", file("piano.json")}};
}

TEST_F(HostedBankTest, GoodArchiveIsCachedByItsPinAndServedFromThereAfter) {
    // The pin is the sha256 of the exact archive bytes served.
    const std::vector<std::uint8_t> archive = zipArchive(bankEntries(""));
    const std::string pin = sha256Of(archive);
    const std::string url = server->serve("good.zip", archive);
    const std::size_t before = server->requestCount();
    ASSERT_TRUE(fetch(url, pin)) << error;
    EXPECT_EQ(path, cacheRoot() + "/" + pin);
    EXPECT_EQ(error, "");
    EXPECT_EQ(loadRuntimeBank(path, 0, "").outcome, kRuntimeBankOk);
    // Exactly one request reached the server.
    EXPECT_EQ(server->requestCount(), before + 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(cacheRoot()), fs::directory_iterator()), 1);  // no staging left

    // The same pin is served from the cache without a request, whatever the URL.
    ASSERT_TRUE(fetch(server->url("elsewhere.zip"), pin)) << error;
    EXPECT_EQ(path, cacheRoot() + "/" + pin);
    EXPECT_EQ(server->requestCount(), before + 1);
}

// A hidden folder beside "My Bank/" must not count as a second top folder, because the bank files
// are expected directly under path.
TEST_F(HostedBankTest, SingleTopFolderBecomesTheBankAndCapitalSchemeIsAccepted) {
    std::vector<ZipEntry> entries = bankEntries("My Bank/");
    entries.push_back({ZipEntry::kFolder, ".hidden/", ""});
    const std::vector<std::uint8_t> archive = zipArchive(entries);
    const std::string pin = sha256Of(archive);
    std::string url = server->serve("folder.zip", archive);
    // Replaces the 5-character "https" with "HTTPS".
    url.replace(0, 5, "HTTPS");
    ASSERT_TRUE(fetch(url, pin)) << error;
    EXPECT_TRUE(fs::exists(path + "/bank.json"));
    EXPECT_EQ(loadRuntimeBank(path, 0, "").outcome, kRuntimeBankOk);
}

TEST_F(HostedBankTest, PinsAndUrlsAreCheckedBeforeAnyRequest) {
    // A well-formed pin, so only the URL can cause the refusals below.
    const std::string pin(64, 'a');
    const std::size_t before = server->requestCount();
    const std::pair<std::string, std::string> refused[] = {
        {std::string(63, 'a'), "a hosted bank must pin a 64-hex sha256"},
        {std::string(65, 'a'), "a hosted bank must pin a 64-hex sha256"},
        {"../../../../../../../../../../../../../../../../../../../../tmp/x", "a hosted bank must pin a 64-hex sha256"},
    };
    for (const auto& [badPin, message] : refused) {
        EXPECT_FALSE(fetch(server->url("good.zip"), badPin));
        EXPECT_EQ(error, message);
        EXPECT_EQ(path, "");
    }
    EXPECT_FALSE(fetch(server->url("good.zip", "http"), pin));
    EXPECT_EQ(error, "hosted banks must be served over https");
    EXPECT_FALSE(fetch("not a url", pin));
    EXPECT_EQ(error, "hosted bank url is not a valid URL");
    // None of the refused fetches reached the server.
    EXPECT_EQ(server->requestCount(), before);
    expectNoCacheEntry();
}

TEST_F(HostedBankTest, WrongPinLeavesNothingInTheCache) {
    const std::vector<std::uint8_t> archive = zipArchive(bankEntries(""));
    const std::string actual = sha256Of(archive);
    const std::string url = server->serve("pinned.zip", archive);
    std::string upper = actual;
    // Uppercase hex passes the format check but still mismatches, so the comparison is
    // case-sensitive against the lowercase digest.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& pin : {std::string(64, '0'), upper}) {
        EXPECT_FALSE(fetch(url, pin));
        // The message shows the first 16 hex digits of the real hash followed by a UTF-8 ellipsis.
        EXPECT_EQ(error, "downloaded bytes hash to " + actual.substr(0, 16) +
                             "\xE2\x80\xA6 which does not match the pinned sha256");
    }
    expectNoCacheEntry();
}

TEST_F(HostedBankTest, NetworkFailuresFailTheFetch) {
    // With a 1 s idle limit and a 5 s total limit, the stall must end in under 4 s, so the idle
    // timeout has to fire first.
    HostedFetchLimits quick;
    quick.idleTimeoutSeconds = 1;
    quick.totalTimeoutSeconds = 5;
    const std::string pin(64, 'a');

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fetch(server->url("stall"), pin, quick));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_NE(error, "");

    EXPECT_FALSE(fetch(server->url("drop"), pin));
    EXPECT_NE(error, "");

    // A name never served gives exactly "HTTP 404".
    EXPECT_FALSE(fetch(server->url("missing.zip"), pin));
    EXPECT_EQ(error, "HTTP 404");

    // Trusting only the CA that signed nothing must fail verification; TearDown clears this
    // override.
    setenv("CURL_CA_BUNDLE", server->otherCaBundle().c_str(), 1);
    const std::vector<std::uint8_t> archive = zipArchive(bankEntries(""));
    EXPECT_FALSE(fetch(server->serve("untrusted.zip", archive), sha256Of(archive)));
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
    expectNoCacheEntry();
}

TEST_F(HostedBankTest, DownloadThatIsNotAZipLeavesNoStagingFolder) {
    // 5000 bytes of 0x5A with a matching pin, so the hash check passes and only the unzip step can
    // refuse.
    const std::vector<std::uint8_t> junk(5000, 0x5A);
    EXPECT_FALSE(fetch(server->serve("junk.zip", junk), sha256Of(junk)));
    EXPECT_EQ(error, "the downloaded archive is not a readable zip");
    expectNoCacheEntry();
}

TEST_F(HostedBankTest, HostileArchivesNeverWriteOutsideStaging) {
    TempFolder outside;
    outside.write("victim.txt", std::string("keep"));
    const std::string victim = outside.file("victim.txt");
    struct Hostile {
        const char* name;
        std::vector<ZipEntry> entries;
    };
    // Each case is added to a valid bank and pinned correctly, so only unpacking can refuse. The
    // bomb entry is 8 << 20 = 8388608 bytes unpacked, against the 1 << 20 = 1048576 cap below. The
    // symlink cases first plant a link and then write a file through it.
    const std::vector<Hostile> cases = {
        {"absolute path", {{ZipEntry::kFile, outside.file("absolute.txt"), "x"}}},
        {"parent component", {{ZipEntry::kFile, "../escape.txt", "x"}}},
        {"parent after a folder", {{ZipEntry::kFile, "a/../../../escape.txt", "x"}}},
        {"symlink out", {{ZipEntry::kSymlink, "victim.txt", victim}, {ZipEntry::kFile, "victim.txt", "x"}}},
        {"symlinked folder then a file under it",
         {{ZipEntry::kSymlink, "dir", outside.path()}, {ZipEntry::kFile, "dir/planted.txt", "x"}}},
        {"zip bomb", {{ZipEntry::kFile, "bomb.bin", std::string(8 << 20, '\0')}}},
    };
    // The cap is applied to every case but only the bomb reaches it.
    HostedFetchLimits capped;
    capped.maxUnpackedBytes = 1 << 20;
    for (const Hostile& c : cases) {
        // Labels any failure with the case name.
        SCOPED_TRACE(c.name);
        std::vector<ZipEntry> entries = bankEntries("");
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        const std::vector<std::uint8_t> archive = zipArchive(entries);
        EXPECT_FALSE(fetch(server->serve("hostile.zip", archive), sha256Of(archive), capped));
        EXPECT_EQ(error, "the downloaded archive is not a readable zip");
        expectNoCacheEntry();
        EXPECT_EQ(readText(victim), "keep");
        // A link count of 1 shows that no hard link to the victim was made.
        EXPECT_EQ(fs::hard_link_count(victim), 1u);
        // The outside folder still holds only the victim, so nothing was planted beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
    }
}

// Zip has no hard links: an entry written as one arrives as a plain file of
// the staging folder, never as a link to what it named.
TEST_F(HostedBankTest, HardLinkEntryCannotReachOutside) {
    TempFolder outside;
    outside.write("victim.txt", std::string("keep"));
    const std::string victim = outside.file("victim.txt");
    std::vector<ZipEntry> entries = bankEntries("");
    entries.push_back({ZipEntry::kHardlink, "hard.txt", victim});
    entries.push_back({ZipEntry::kFile, "hard.txt", "x"});
    const std::vector<std::uint8_t> archive = zipArchive(entries);
    // The fetch may succeed or fail. If it succeeds, hard.txt must be a single-link file holding
    // the later entry's "x". Either way the victim must be untouched.
    if (fetch(server->serve("hardlink.zip", archive), sha256Of(archive))) {
        EXPECT_EQ(readText(path + "/hard.txt"), "x");
        EXPECT_EQ(fs::hard_link_count(path + "/hard.txt"), 1u);
    }
    EXPECT_EQ(readText(victim), "keep");
    EXPECT_EQ(fs::hard_link_count(victim), 1u);
}

}  // namespace
}  // namespace velto::test
