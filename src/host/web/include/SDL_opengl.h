// The browser build compiles the GL renderer against WebGL 1's own header in
// place of SDL's: the renderer keeps to the subset both share.
#pragma once
#include <GLES2/gl2.h>
#ifndef APIENTRY
#define APIENTRY
#endif
