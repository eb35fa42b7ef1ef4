#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file lists of a batch run (--files-from, --null) and the share of them
// one machine takes (--shard K/N). No toolkit: plain bytes in, plain bytes out.

// The names in a list file's text. With nulSeparated, names end with a zero
// byte (find -print0) and are taken exactly as they are. Otherwise each line is
// a name: a "\r" before the line end is dropped, since lists written on other
// systems end their lines in "\r\n" and a name that really ends in "\r" is
// far rarer (it can still be given with --null); blanks are kept, as a name
// may begin or end with one. Empty names are skipped in both forms; the last
// name needs no terminator.
std::vector<std::string> SplitFileList(std::string_view text, bool nulSeparated);

// Reads a list file ("-" is standard input) and splits it. nullopt with a
// message naming the file and the reason when it cannot be read, or when a
// list of lines holds a zero byte (find -print0 output without --null).
std::optional<std::vector<std::string>> ReadFileList(const std::string& path, bool nulSeparated, std::string* error);

// One machine's part of a list: the files whose position (from 0, in the
// order given, each file counted once) modulo count is index.
struct Shard {
  int index = 0;
  int count = 1;
};

// "K/N" with 0 <= K < N, both plain decimal numbers. nullopt with a message
// otherwise.
std::optional<Shard> ParseShard(std::string_view text, std::string* error);

// The files of the shard, in their order. Every shard of one list must be
// given the list in the same order; nothing is sorted here. A file listed
// again under another spelling (a/same.avi, a/../a/same.avi; SameFileKey)
// takes no position of its own: it goes with its first spelling's shard,
// which names it as a duplicate as an unsharded run does, so no two shards
// ever convert one file.
std::vector<std::string> TakeShard(const std::vector<std::string>& files, Shard shard);
