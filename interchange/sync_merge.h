// Two versions of one item made one, for vdirsyncer's conflict command: an item changed in
// the vdir (by the sync) and on the server (by the phone) between two vdirsyncer runs.
#pragma once

#include <string>
#include <string_view>

namespace pw::interchange {

// `a` (the vdir's version, as the sync wrote it from the suite) with what `b` (the server's)
// says that `a` does not added, the way the sync keeps both texts of a conflict: an event's
// texts after its description, a card's after its notes. Every other byte of `a` stays; `a`
// itself when it already says all that `b` says. Throws DataError (one sentence) for a file
// that is not a calendar or a card, or when the two are not the same kind of item.
std::string MergedItem(std::string_view a, std::string_view b, const std::string& name_a,
                       const std::string& name_b);

// Reads the two files, and writes the merged item to both unless they are equal already.
// Throws DataError; neither file is changed then.
void MergeFiles(const std::string& path_a, const std::string& path_b);

}  // namespace pw::interchange
