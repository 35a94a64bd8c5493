// The process's standard streams as the game relies on them.
#pragma once

namespace host {

// Call first thing in main. Each standard stream closed by whoever started
// the game gets a stand-in, so no file opened later takes its number (a
// state dump or a log line would land inside that file); standard output's
// stand-in refuses writes, so printing to it fails and is reported. A reader
// that goes away makes writes fail instead of killing the game unsaved.
void guardStandardStreams();

// Whether standard output can take writes at all (false when it was closed at start).
bool standardOutputWritable();

}  // namespace host
