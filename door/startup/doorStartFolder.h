// The door folder as start-up lists it, once for all of start-up's lookups
// (the control file, the drop file), so that a start costs the same however
// many nodes' files the folder holds. Not listed outside start-up: lookups
// through it then look in the folder itself.
#pragma once

#include "platform/folderListing.h"

extern FolderListing doorStartFolder;
