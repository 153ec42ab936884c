// The command-line parser: options with values, flags, and a flag whose value is optional.
#include "engine/platform/command_line.h"

#include <gtest/gtest.h>

namespace {

Engine::CommandLine Declared() {
    Engine::CommandLine cl;
    cl.AddFlag("headless", "no window");
    cl.AddOption("character", "NAME", "start with NAME");
    cl.AddFlagWithOptionalValue("autoplay", "MODE", "play by itself");
    return cl;
}

TEST(CommandLineTest, AFlagWithAnOptionalValueTakesTheNextWordOnlyWhenItIsNoOption) {
    struct Case {
        std::vector<std::string> args;
        bool has;
        std::string mode;
        bool headless;
    };
    const Case cases[] = {
        {{"--autoplay"}, true, "", false},
        {{"--autoplay", "diy"}, true, "diy", false},
        {{"--autoplay=diy"}, true, "diy", false},
        {{"--autoplay", "--headless"}, true, "", true},
        {{"--headless", "--autoplay", "diy", "--character", "Mila"}, true, "diy", true},
        {{"--headless"}, false, "", true},
    };
    for (const Case& c : cases) {
        Engine::CommandLine cl = Declared();
        std::string error;
        ASSERT_TRUE(cl.Parse(c.args, error)) << error;
        EXPECT_EQ(cl.Has("autoplay"), c.has);
        EXPECT_EQ(cl.Get("autoplay"), c.mode);
        EXPECT_EQ(cl.Has("headless"), c.headless);
    }
    Engine::CommandLine cl = Declared();
    std::string error;
    EXPECT_FALSE(cl.Parse(std::vector<std::string>{"--autoplay", "diy", "extra"}, error));
    EXPECT_NE(cl.HelpText("game").find("--autoplay [MODE]"), std::string::npos);
}

TEST(CommandLineTest, OptionsAndFlagsAsBefore) {
    Engine::CommandLine cl = Declared();
    std::string error;
    EXPECT_FALSE(cl.Parse(std::vector<std::string>{"--character"}, error));
    EXPECT_NE(error.find("needs a value"), std::string::npos);
    Engine::CommandLine flags = Declared();
    EXPECT_FALSE(flags.Parse(std::vector<std::string>{"--headless=1"}, error));
    Engine::CommandLine ok = Declared();
    ASSERT_TRUE(ok.Parse(std::vector<std::string>{"--character=Zoe"}, error)) << error;
    EXPECT_EQ(ok.Get("character"), "Zoe");
}

}  // namespace
