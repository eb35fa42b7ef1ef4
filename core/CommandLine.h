#pragma once

#include <optional>
#include <string>
#include <vector>

// Converter command templates are split into arguments the way a POSIX shell
// splits words, but nothing is ever expanded or run through a shell:
//   - blanks (space, tab, newline) separate arguments;
//   - '…' keeps everything inside literally;
//   - "…" keeps everything inside, except that \" and \\ stand for " and \;
//   - outside quotes, a backslash makes the next character literal;
//   - adjacent quoted and unquoted pieces form one argument ("a"'b'c is abc).
// nullopt when a quote is left open.
std::optional<std::vector<std::string>> SplitArguments(const std::string& text);

// One argument quoted for a POSIX shell (for logs and the .sh file): left as
// it is when it holds only safe characters, otherwise in single quotes.
std::string ShellQuote(const std::string& argument);

// The arguments joined with spaces, each quoted with ShellQuote.
std::string ShellJoin(const std::vector<std::string>& arguments);
