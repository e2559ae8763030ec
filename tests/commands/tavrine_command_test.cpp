#include "kit/commands/tavrine_command.h"

#include <gtest/gtest.h>

namespace tavrine {
namespace {

TEST(TavrineCommand, BuildsItsURL) {
  EXPECT_EQ(TavrineCommand::lock({"/Users/user/A&B.txt", "/Users/user/Notes"}).url(),
            "tavrine://lock?path=%2FUsers%2Fuser%2FA%26B.txt&path=%2FUsers%2Fuser%2FNotes");
  EXPECT_EQ(TavrineCommand::unlock("/a").url(), "tavrine://unlock?path=%2Fa");
  EXPECT_EQ(TavrineCommand::lockNow({"/a"}).url(), "tavrine://lock-now?path=%2Fa");
  EXPECT_EQ(TavrineCommand::removeLock("/a").url(), "tavrine://remove-lock?path=%2Fa");
  EXPECT_EQ(TavrineCommand::reveal("/a").url(), "tavrine://reveal?path=%2Fa");
  EXPECT_EQ(TavrineCommand::lock({}).url(), "tavrine://lock?");
  EXPECT_EQ(TavrineCommand::unlock("/aZ0-._~!$'()*,;:@ \"%&=+#?é\xFF").url(),
            "tavrine://unlock?path=%2FaZ0-._~!$'()*,;:@%20%22%25%26%3D%2B%23%3F%C3%A9%FF");
}

TEST(TavrineCommand, EveryPathSurvivesItsURL) {
  const std::string paths[] = {"/",        "/a&b=c+d#e?f g%20",         "/line\nbreak\ttab",
                               "/Grüße 😀", "/no \xFF\xFE utf-8 \xC3",   "/./a/../b",
                               "//a",      "/" + std::string(255, 'n'), "/[x]{y}|^`<>\\\""};
  for (const Path path : paths) {
    for (const TavrineCommand& command :
         {TavrineCommand::lock({path, "/b", path}), TavrineCommand::lockNow({path}), TavrineCommand::unlock(path),
          TavrineCommand::removeLock(path), TavrineCommand::reveal(path)}) {
      EXPECT_EQ(TavrineCommand::parse(command.url()), command) << command.url();
    }
  }
  EXPECT_EQ(TavrineCommand::unlock("/a/b//").paths(), std::vector<Path>{"/a/b"});
}

TEST(TavrineCommand, ParsesWhatOtherProgramsMayWrite) {
  const auto lockA = TavrineCommand::lock({"/a"});
  const std::pair<const char*, TavrineCommand> rows[] = {
      {"tavrine://lock?path=%2Fa&path=%2Fb", TavrineCommand::lock({"/a", "/b"})},
      {"tavrine://lock?path=/a", lockA},
      {"tavrine://lock?path=relative&path=%2Fa", lockA},
      {"tavrine://lock?path=&path&path=%2Fa", lockA},
      {"tavrine://lock?&&path=%2Fa&&", lockA},
      {"tavrine://lock?Path=%2Fx&paths=%2Fy&=%2Fz&path=%2Fa", lockA},
      {"tavrine://lock?path=%2Fx%00y&path=%2Fa", lockA},
      {"tavrine://lock?path=%2Fa#path=%2Fb", lockA},
      {"tavrine://lock/more/path?path=%2Fa", lockA},
      {"tavrine://user:word@lock:80?path=%2Fa", lockA},
      {"tavrine://lock?path=%2fa%2b+b=c", TavrineCommand::lock({"/a++b=c"})},
      {"tavrine://reveal?path=%2Fa&path=b", TavrineCommand::reveal("/a")},
      {"tavrine://unlock?path=%2F%FF", TavrineCommand::unlock("/\xFF")},
      {"tavrine://unlock?path=%2Fa%2F", TavrineCommand::unlock("/a")},
  };
  for (const auto& [url, command] : rows) EXPECT_EQ(TavrineCommand::parse(url), command) << url;
}

TEST(TavrineCommand, RefusesWhatIsNoCommand) {
  const std::string wellFormed[] = {"",
                                    "tavrine",
                                    "tavrine:",
                                    "tavrine://",
                                    "tavrine://lock",
                                    "tavrine://lock?",
                                    "tavrine://lock?path",
                                    "tavrine://lock?path=",
                                    "tavrine://lock?path=relative",
                                    "tavrine://lock?p%61th=%2Fa",
                                    "TAVRINE://lock?path=%2Fa",
                                    "tavrine://Lock?path=%2Fa",
                                    "tavrine://?path=%2Fa",
                                    "tavrine:lock?path=%2Fa",
                                    "tavrine:/lock?path=%2Fa",
                                    "other://lock?path=%2Fa",
                                    "://lock?path=%2Fa",
                                    "//lock?path=%2Fa",
                                    "tavrine://lock-later?path=%2Fa",
                                    "tavrine://unlock?path=%2Fa&path=%2Fb",
                                    "tavrine://remove-lock?path=%2Fa&path=%2Fa",
                                    "tavrine://reveal?path=a"};
  // Not split into components: a character or percent sequence where none may stand.
  const std::string malformed[] = {
      "tavrine://lock?path=%2Fa&path=%", "tavrine://lock?path=%2Fa%2", "tavrine://lock?path=%2Fa%GG",
      "tavrine://lock?path=%2Fa&x=%zz",  "tavrine://lock?path=%2Fa b", "tavrine://lock?path=%2Fa\n",
      " tavrine://lock?path=%2Fa",       "tavrine://lock?path=%2Fé",   "tavrine://lock?path=%2Fa[1]",
      "tavrine://lock?path=%2Fa#%",      "tavrine://lock/%?path=%2Fa", "tavrine://a@b@lock?path=%2Fa",
      "tavrine://lock:x?path=%2Fa",      "tavrine://[lock]?path=%2Fa", std::string("tavrine://lock?path=%2Fa\0", 25)};
  for (const std::string& url : wellFormed) EXPECT_EQ(TavrineCommand::parse(url), std::nullopt) << url;
  for (const std::string& url : malformed) EXPECT_EQ(TavrineCommand::parse(url), std::nullopt) << url;
}

TEST(TavrineCommand, OnlyLockingUnaskedNeedsConfirmation) {
  struct Row {
    std::optional<std::string> sender;
    bool testOverride, needed;
  };
  const Row rows[] = {
      {std::nullopt, false, true},
      {std::nullopt, true, true},
      {"com.orvandel.tavrine", false, false},
      {"com.orvandel.tavrine.finder", false, false},
      {"com.orvandel.tavrine.e2e", false, true},
      {"com.orvandel.tavrine.e2e", true, false},
      {"com.orvandel.tavrine.e2e2", true, true},
      {"COM.ORVANDEL.TAVRINE", false, true},
      {"", true, true},
  };
  for (const Row& row : rows) {
    for (const auto& asked : {TavrineCommand::lock({"/a"}), TavrineCommand::lockNow({"/a"})}) {
      EXPECT_EQ(asked.needsConfirmation(row.sender, row.testOverride), row.needed) << row.sender.value_or("(none)");
    }
    for (const auto& free :
         {TavrineCommand::unlock("/a"), TavrineCommand::removeLock("/a"), TavrineCommand::reveal("/a")}) {
      EXPECT_FALSE(free.needsConfirmation(row.sender, row.testOverride));
    }
  }
}

TEST(TavrineCommand, TheQuestionNamesTheItems) {
  const std::pair<std::vector<Path>, const char*> rows[] = {
      {{"/x/Taxes.tavrlock"}, "Another app asked Tavrine to lock Taxes. Lock it?"},
      {{"/x/Taxes", "/x/Notes.txt"}, "Another app asked Tavrine to lock Taxes and Notes.txt. Lock them?"},
      {{"/a", "/b", "/c.TAVRLOCK"}, "Another app asked Tavrine to lock a, b and c.TAVRLOCK. Lock them?"},
      {{"/x/G\xFCte"}, "Another app asked Tavrine to lock G\uFFFDte. Lock it?"},
      {{"/x/.tavrlock"}, "Another app asked Tavrine to lock .tavrlock. Lock it?"},
  };
  for (const auto& [paths, question] : rows) EXPECT_EQ(TavrineCommand::lock(paths).confirmationQuestion(), question);
}

}  // namespace
}  // namespace tavrine
