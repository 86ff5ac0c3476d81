// The files the program writes (screenshots, recordings): where their bytes
// go, so that what was there is never lost to a write that fails or a run
// that ends early, and so that programs sharing a folder never take each
// other's numbered names.
#pragma once

#include <string>

#include "platform/files/files.h"

namespace spiral {

// What a path names. A regular file (or none yet) is replaced whole: the
// bytes go to a temporary file beside it that takes its name only once it
// is worth keeping. A symbolic link to a regular file keeps pointing where
// it did: its target is replaced. Anything else (a device, a FIFO, a link
// to nothing yet) cannot be replaced and is written in place.
struct OutputTarget {
  std::string path;    // as given
  std::string target;  // the file replaced: path, or where its link points
  bool exists = false;
  bool in_place = false;
  bool is_folder = false;
  PathKind kind;  // of what path names
};
OutputTarget ResolveOutput(const std::string& path);

// Creates a new temporary file beside target.target that nobody else has,
// with the permissions of the file it replaces (0666 less the umask if
// none). Returns its descriptor and its name in *temp, or -1 with errno.
int CreateTemporary(const OutputTarget& target, std::string* temp);

// Opens what the bytes for target go to: target.path itself where it is
// written in place (a FIFO without waiting for a reader, which it must
// have by then: none fails with ENXIO, which OpenErrorText names), else a
// new temporary file beside it, whose name goes to *temp (left empty
// otherwise). Returns the descriptor, or -1 with *error saying why
// ("cannot create PATH: ...").
int OpenOutput(const OutputTarget& target, std::string* temp, std::string* error);

// Why path could not be opened: errno's text, or that nobody reads the
// FIFO where OpenOutput found none.
std::string OpenErrorText(const std::string& path, int error);

// Before a run: whether what the run will write into path at its end can
// be written, as far as can be known now (a FIFO's reader may come later).
// False with the reason in *error.
bool CheckWritable(const std::string& path, std::string* error);

// The first of dir/spiral-0001.EXT, dir/spiral-0002.EXT, ... that does not
// exist yet (dir empty: the current folder); empty if all 9999 are taken.
// Another program may take it before this one does: a name is claimed
// only by ClaimNumberedName or CreateNumbered.
std::string NextNumberedName(const std::string& dir, const std::string& extension);

// Gives the finished temporary file the first free numbered name,
// spiral-NNNN.EXT in the current folder, never replacing a file another
// program took in the meantime; temp is gone afterwards either way.
// Returns the name, or empty with errno (EEXIST: all 9999 are taken).
std::string ClaimNumberedName(const std::string& temp, const std::string& extension);

// Creates a new file of the first free numbered name in the current folder,
// the same way. Returns its descriptor and its name in *name, or -1 with
// errno.
int CreateNumbered(const std::string& extension, std::string* name);

// True when a and b name the same file: the same device and inode where
// both exist, or the same name in the same folder.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace spiral
