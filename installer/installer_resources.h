// The installer's resources, shared by its resource script and its code.
#pragma once

// The saver that the installer installs (RCDATA): the build's vireska.scr.
#define IDR_CARRIED_SAVER 100
