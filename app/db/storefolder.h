#pragma once

#include <QString>

namespace vnq {

// Settles the folder of the store at file after what an ended copy left there: an old store kept while a new
// one took its place in two renames (vnq_kept_name(), swapIntoPlace()), whose process ended, is
// put back where nothing stands at its store's name (the copy was cut off between the renames),
// and the folder synced; then the leftovers are removed (vnq_remove_leftovers()), an old store
// kept among them where its store stands. The folder is looked at with the store rule first, as
// for a use of the store in its folder (StoreUse::Folder).
// The next copy into the folder does it, and the store rule where a store is not there or is
// hard-linked to a leftover (sqliteStore()), as the terminal's first open of it at its start.
void settleFolderOf(const QString& file);

}  // namespace vnq
