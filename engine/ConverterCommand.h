#pragma once

#include "engine/ConversionPlan.h"

#include <optional>
#include <string>
#include <vector>

// The folder of the running executable, with a trailing "/"; empty when it
// cannot be found out.
std::string ProgramFolder();

// Where the converter named exe is run from: "3rdparty/<exe>" in
// programFolder when that file is there, else exe searched on PATH. exe must
// be a plain program name (IsProgramName): a path, ".", ".." or an empty name
// finds nothing. Empty when there is none.
std::string FindConverter(const std::string& exe, const std::string& programFolder);

// Replaces "@INPUT@", "@OUTPUT@" and "@VIDEOFILTERS@" in one pass, so a path
// that itself holds one of the placeholders is inserted as it is and never
// expanded again.
std::string SubstitutePlaceholders(const std::string& argument, const std::string& input, const std::string& output,
                                   const std::string& videoFilters = {});

// The converter's argument vector: converterPath, then the template split
// into arguments (shell-like quoting, never any expansion) with the
// placeholders filled inside each argument, so a path is always exactly one
// argument whatever it holds. The plan's pieces fill the rest: its video
// filters "@VIDEOFILTERS@" inside an argument, its maps and audio options an
// argument that is exactly "@MAPS@" or "@AUDIOOPTIONS@" (several arguments,
// or none). nullopt when the template leaves a quote open.
std::optional<std::vector<std::string>> BuildConverterArguments(const std::string& converterPath,
                                                                const std::string& cmd, const std::string& input,
                                                                const std::string& output,
                                                                const ConversionPlan& plan = {});
