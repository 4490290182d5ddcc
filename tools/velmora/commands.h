#pragma once

// The commands, one source each (command_NAME.cpp); main.cpp's table maps
// their names to them. Each returns the exit status.

#include "tools/velmora/options.h"

namespace velmora::cli {

int RunKeygen(const Arguments& arguments);
int RunSign(const Arguments& arguments);
int RunVerify(const Arguments& arguments);
int RunCurve(const Arguments& arguments);
int RunId(const Arguments& arguments);
int RunDigest(const Arguments& arguments);
int RunExportPublic(const Arguments& arguments);
int RunExportSignature(const Arguments& arguments);
int RunImportPublic(const Arguments& arguments);
int RunImportSignature(const Arguments& arguments);
int RunImportPrivate(const Arguments& arguments);
int RunPassphrase(const Arguments& arguments);
int RunPublic(const Arguments& arguments);

}  // namespace velmora::cli
