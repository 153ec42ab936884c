// The command-line parser: options with values, flags, and a flag whose value is optional.
#include "engine/platform/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Checks a parser that is first told which names exist and then reads a list of words. Parse
// returns false when a word or value does not fit the declarations; after a success, Has, Get,
// GetDouble and GetInt read the results by name, without the leading dashes. The tests use a fresh
// parser for each Parse call, so nothing carries over from an earlier list.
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
    // Get gives an empty mode both when autoplay is absent and when it came without a value, so
    // only Has tells the two apart. In the fourth row the next word is an option itself: it is not
    // taken as the mode and still switches headless on.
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
    // The flag takes one word at most: diy becomes its value, extra belongs to nothing, and the
    // whole parse fails.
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

TEST(CommandLineTest, NumbersReadOnlyWhenTheWholeValueIsAFiniteNumber) {
    struct Case {
        std::string value;
        std::optional<double> asDouble;
        std::optional<int> asInt;
    };
    // Parsing accepts all these values, even -3 and the empty one; it is the numeric read that
    // gives nullopt. As an int, 0.25 fails for its fraction and 99999999999 because it is out of
    // range, yet both read as doubles.
    const Case cases[] = {
        {"0.25", 0.25, std::nullopt},
        {"7", 7.0, 7},
        {"-3", -3.0, -3},
        {"nan", std::nullopt, std::nullopt},
        {"NaN", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-infinity", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"2s", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"99999999999", 99999999999.0, std::nullopt},
    };
    for (const Case& c : cases) {
        Engine::CommandLine cl;
        cl.AddOption("n", "N", "a number");
        std::string error;
        ASSERT_TRUE(cl.Parse(std::vector<std::string>{"--n", c.value}, error)) << error;
        EXPECT_EQ(cl.GetDouble("n"), c.asDouble) << c.value;
        EXPECT_EQ(cl.GetInt("n"), c.asInt) << c.value;
    }
}

}  // namespace
