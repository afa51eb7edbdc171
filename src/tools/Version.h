#ifndef TAVRIN3_VERSION_H
#define TAVRIN3_VERSION_H

#include <string>

/// The program's version number, "3.1.0".
std::string ProgramVersion();

/// The commit tag of this version, "v3.1.0".
std::string ProgramCommit();

/// The version text every tool interface carries: "3.1.0 (commit v3.1.0)".
std::string ProgramVersionText();

#endif  // TAVRIN3_VERSION_H
