// A stand-in for ffmpeg that does exactly what a script tells it, so tests of
// the worker get deterministic output, exit codes, signals and hangs.
//
//   stub_converter SCRIPT [ARGUMENT...]
//
// Like ffmpeg, the argument after "-i" is the input and the last argument is
// the output. SCRIPT holds one command per line:
//   out TEXT            write TEXT to standard error (\r \n \t \\ \xHH escapes)
//   stdout TEXT         the same on standard output
//   sleep MS            sleep MS milliseconds
//   write-output [TEXT] write TEXT (default "converted") as the output file
//   copy-input          write a copy of the input file as the output file
//   copy-file PATH      write a copy of PATH as the output file
//   record-args PATH    write every argument after SCRIPT to PATH, each ended by a zero byte
//   log-input PATH      add the input's name and a newline at the end of PATH
//   pidfile PATH        write this process's id to PATH
//   wait-file PATH      wait until PATH exists (at most a minute)
//   ignore-term         ignore SIGTERM from now on
//   hang                sleep until killed
//   signal N            raise signal N
//   exit CODE           exit with CODE (the end of the script exits with 0)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'x':
        if (i + 2 < text.size()) {
          out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
          i += 2;
        }
        break;
      default:
        out += c;
    }
  }
  return out;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stub_converter SCRIPT [ARGUMENT...]\n");
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  std::string output = args.empty() ? std::string() : args.back();
  std::string input;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "-i") input = args[i + 1];

  std::ifstream script(argv[1]);
  if (!script) {
    std::fprintf(stderr, "%s: No such file or directory\n", argv[1]);
    return 1;
  }
  std::string line;
  while (std::getline(script, line)) {
    size_t space = line.find(' ');
    std::string command = line.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (command == "out") {
      WriteAll(2, Unescape(rest));
    } else if (command == "stdout") {
      WriteAll(1, Unescape(rest));
    } else if (command == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(rest)));
    } else if (command == "write-output") {
      std::ofstream(output, std::ios::binary) << (rest.empty() ? std::string("converted") : Unescape(rest));
    } else if (command == "copy-input" || command == "copy-file") {
      std::ifstream from(command == "copy-input" ? input : rest, std::ios::binary);
      std::ofstream(output, std::ios::binary) << from.rdbuf();
    } else if (command == "record-args") {
      std::ofstream record(rest, std::ios::binary);
      for (const std::string& a : args) record << a << '\0';
    } else if (command == "log-input") {
      std::ofstream(rest, std::ios::binary | std::ios::app) << input << "\n";
    } else if (command == "pidfile") {
      std::ofstream(rest) << ::getpid() << "\n";
    } else if (command == "wait-file") {
      struct stat st {};
      for (int i = 0; i < 12000 && ::stat(rest.c_str(), &st) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    } else if (command == "ignore-term") {
      ::signal(SIGTERM, SIG_IGN);
    } else if (command == "hang") {
      for (;;) ::pause();
    } else if (command == "signal") {
      ::raise(std::stoi(rest));
    } else if (command == "exit") {
      return std::stoi(rest);
    } else if (!command.empty()) {
      std::fprintf(stderr, "stub_converter: unknown command %s\n", command.c_str());
      return 2;
    }
  }
  return 0;
}
