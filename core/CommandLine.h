#pragma once

#include <optional>
#include <string>
#include <utility>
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

// Fills placeholders into a template before it is split, so that
// SplitArguments gives each value exactly, inside the argument where its
// placeholder stands, whatever the value holds (blanks, quotes, backslashes).
// Placeholders are found with the quoting rules above and each value is
// escaped for where it stands: outside quotes, a backslash before every
// blank, quote and backslash ('' for an empty value); inside "…", a
// backslash before every " and \; inside '…', the quote is closed, the value
// put in as outside quotes, and the quote opened again. All placeholders are
// filled in one pass, so a value holding a placeholder is never filled again.
// Ordinary values ("1280x720", "16:9") go in unchanged.
std::string FillTemplateValues(const std::string& templateText,
                               const std::vector<std::pair<std::string, std::string>>& values);

// Whether a converter named in a profile is a plain program name (to be
// looked for in 3rdparty/ and on PATH), not a path: no "/", not "." or "..",
// not empty.
bool IsProgramName(const std::string& name);

// One argument quoted for a POSIX shell (for logs and the .sh file): left as
// it is when it holds only safe characters, otherwise in single quotes.
std::string ShellQuote(const std::string& argument);

// The arguments joined with spaces, each quoted with ShellQuote.
std::string ShellJoin(const std::vector<std::string>& arguments);
