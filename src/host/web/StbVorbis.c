// Debian's stb_vorbis (libstb-dev), compiled once for the browser build.
#include <stb/stb_vorbis.h>
