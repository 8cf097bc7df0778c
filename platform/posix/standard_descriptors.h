// Descriptors 0 to 2 open from the start, whatever the caller closed: else
// the first file the program opens would become its standard output or
// input, and a diagnostic could block on a pipe of the program's own.
#pragma once

namespace velmaron {

// Each of 0, 1 and 2 that is closed is opened on /dev/null, against its use:
// standard input for writing only, so that reading it fails as reading a
// closed one does, and standard output and error for reading only, so that
// writes to them still go nowhere.
void OpenStandardDescriptors();

}  // namespace velmaron
