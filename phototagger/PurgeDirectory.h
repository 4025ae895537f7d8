#pragma once
// Empties a folder tree. A link met inside it is removed itself: what it points to, inside or
// outside the tree, is never touched.

#include <string>

// Deletes every file below path and empties its sub-folders, keeping them; with removeItself the
// folder goes too, and the result says whether that worked (else true). Failures to delete single
// files are ignored.
bool PurgeDirectory(const std::string& path, bool removeItself);
