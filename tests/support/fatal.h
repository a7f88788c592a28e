// Test support: a fatal error ends the program with its message framed on
// standard output and status 5.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// Expects `statement` to end the program with the fatal error `message`, a
// regular expression.
#define EXPECT_FATAL(statement, message) \
  EXPECT_EXIT(                           \
      {                                  \
        dup2(2, 1);                      \
        statement;                       \
      },                                 \
      testing::ExitedWithCode(5),        \
      std::string("\nProgram Error: \\*\\*\\* ") + (message) + " \\*\\*\\*\n")
