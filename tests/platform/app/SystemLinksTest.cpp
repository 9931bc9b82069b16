/*
 * Exercises opening links in two stages. The first fixture swaps in an opener that only records,
 * so the tests see which text passes validation, how it is normalised and what is logged on
 * refusal. The second puts the desktop opener back and points PATH at a temporary directory, where
 * a script may play xdg-open; it runs as a child process, so these tests poll for its output and
 * reap it before they end.
 */
#include "platform/app/SystemLinks.h"

#include "platform/core/Log.h"
#include "support/SceneFixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class SystemLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemLinks::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The opener is set through a static call and captures this fixture, so it must be dropped
    // before the fixture is destroyed, or a later open would call into a dead object.
    void TearDown() override { SystemLinks::setOpener({}); }

    std::vector<std::string> opened;
};

TEST_F(SystemLinksTest, OnlyWebLinksWithAHostAreHandedOn) {
    struct Case {
        std::string url;
        const char* handedOn; // nullptr: refused
        const char* reason;
    };
    const Case cases[] = {
        {"https://example.com/a?b=c", "https://example.com/a?b=c", nullptr},
        {"http://example.com", "http://example.com", nullptr},
        {"HTTPS://EXAMPLE.COM", "https://EXAMPLE.COM", nullptr},
        {"Http://x.y:8080/p#frag", "http://x.y:8080/p#frag", nullptr},
        {"http://[::1]:80/", "http://[::1]:80/", nullptr},
        // Shell metacharacters are plain text in an argument.
        {"https://x.y/$(reboot);`id`|&'", "https://x.y/$(reboot);`id`|&'", nullptr},
        {"javascript:alert(1)", nullptr, "only http and https links are opened"},
        {"file:///etc/passwd", nullptr, "only http and https links are opened"},
        {"ftp://example.com", nullptr, "only http and https links are opened"},
        {"-https://x", nullptr, "only http and https links are opened"},
        {"example.com", nullptr, "only http and https links are opened"},
        {"https+x://example.com", nullptr, "only http and https links are opened"},
        {"http://", nullptr, "the link has no host"},
        {"https:example.com", nullptr, "the link has no host"},
        {"https:///path", nullptr, "the link has no host"},
        {"https://?q", nullptr, "the link has no host"},
        {"https://user@evil.example", nullptr, "links with a user name are not opened"},
        {"https://ex!ample.com", nullptr, "the link's host is not valid"},
        {"https://.../", nullptr, "the link's host is not valid"},
        {"https://[::1/", nullptr, "the link's host is not valid"},
        {"https://x.y:", nullptr, "the link's port is not valid"},
        {"https://x.y:99999", nullptr, "the link's port is not valid"},
        {"https://x.y:8a", nullptr, "the link's port is not valid"},
        {"", nullptr, "the link is empty"},
        {"https://x.y/ z", nullptr, "a link may hold only printable ASCII characters without spaces"},
        {" https://x.y", nullptr, "a link may hold only printable ASCII characters without spaces"},
        {"http://a\nb", nullptr, "a link may hold only printable ASCII characters without spaces"},
        {std::string("https://x.y/\0z", 14), nullptr,
         "a link may hold only printable ASCII characters without spaces"},
        {"https://x.y/caf\xc3\xa9", nullptr,
         "a link may hold only printable ASCII characters without spaces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new capture for each case keeps the count of warnings below from including earlier
        // refusals.
        LogCapture log;
        opened.clear();
        EXPECT_EQ(SystemLinks::open(c.url), c.handedOn != nullptr);
        if (c.handedOn) {
            EXPECT_THAT(opened, ElementsAre(c.handedOn));
            EXPECT_THAT(log.warnings(), IsEmpty());
        } else {
            EXPECT_THAT(opened, IsEmpty());
            // An assertion rather than an expectation, since the next line indexes the first
            // warning.
            ASSERT_EQ(log.warnings().size(), 1u);
            EXPECT_THAT(log.warnings()[0], ::testing::EndsWith(std::string(": ") + c.reason));
        }
    }
}

TEST_F(SystemLinksTest, TheRefusedTextIsLoggedWithControlCharactersEscaped) {
    LogCapture log;
    SystemLinks::open("http://a\nb\t\"\\\x01\x7f");
    // Of these 500 characters the log keeps the first 200 and puts "(cut)" after the closing
    // quote.
    SystemLinks::open(std::string(500, 'a'));
    EXPECT_THAT(
        log.warnings(),
        ElementsAre("refused to open link \"http://a\\nb\\t\\\"\\\\\\x01\\x7f\": a link may hold only "
                    "printable ASCII characters without spaces",
                    "refused to open link \"" + std::string(200, 'a') +
                        "\" (cut): only http and https links are opened"));
}

TEST_F(SystemLinksTest, TheOpenersAnswerIsReturned) {
    SystemLinks::setOpener([](const std::string&) { return false; });
    EXPECT_FALSE(SystemLinks::open("https://example.com"));
}

// The desktop opener, with PATH pointing at a stand-in for xdg-open (never a real browser).
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemLinks::setOpener({});
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* path = std::getenv("PATH")) savedPath = path;
        setenv("PATH", dir.path().c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        // Nothing may be left behind for other tests to collect.
        for (int i = 0; i < 500 && SystemLinks::reapChildren() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void installStandIn() {
        // The script inherits a PATH holding only the temporary directory, so it sets its own to
        // find mv. It writes the argument count and then each argument, every one followed by "|",
        // and renames the finished file into place so that a poller can't read it half written.
        const auto script = dir.write(
            "xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s|' \"$#\" \"$@\" > \"$0.args.tmp\"\n"
                        "mv \"$0.args.tmp\" \"$0.args\"\n");
        chmod(script.c_str(), 0755);
    }

    std::string waitForArguments() {
        const auto file = dir.path() / "xdg-open.args";
        // Waits at most 500 times 10 ms, about 5 s; if the file never appears, the result is an
        // empty string and the caller's comparison fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir dir;
    std::string savedPath;
};

TEST_F(DesktopOpenerTest, TheLinkIsOneArgumentOfXdgOpen) {
    installStandIn();
    LogCapture log;
    const auto marker = dir.path() / "pwned";
    // Were a shell to interpret this text, the touch commands would create the marker file; ${IFS}
    // stands in for the space a link may not contain. The expected "1|" before the link shows that
    // it arrived whole, as a single argument.
    const std::string url =
        "https://x.y/a;b&c=$(touch${IFS}" + marker.string() + ")|`touch${IFS}" + marker.string() + "`'\"";
    EXPECT_TRUE(SystemLinks::open(url));
    EXPECT_EQ(waitForArguments(), "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_THAT(log.warnings(), IsEmpty());
    // The script can still be exiting after its file appears, so reaping is retried until no child
    // remains.
    for (int i = 0; i < 500 && SystemLinks::reapChildren() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(SystemLinks::reapChildren(), 0u);
}

TEST_F(DesktopOpenerTest, AMissingXdgOpenIsAWarning) {
    LogCapture log;
    EXPECT_FALSE(SystemLinks::open("https://example.com/"));
    EXPECT_THAT(log.warnings(),
                ElementsAre("cannot open link \"https://example.com/\": xdg-open is not installed"));
    EXPECT_EQ(SystemLinks::reapChildren(), 0u);
}

} // namespace
