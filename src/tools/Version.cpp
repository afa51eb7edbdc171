/*
 * Returns fixed version strings; ProgramVersionText joins them as "version (commit tag)".
 */
#include "Version.h"

std::string ProgramVersion() { return "3.1.0"; }

std::string ProgramCommit() { return "v3.1.0"; }

std::string ProgramVersionText() { return ProgramVersion() + " (commit " + ProgramCommit() + ")"; }
