// The data file under the open connection. Another program may rename a copy over the data file
// (a sync tool, an editor) or delete it while the store has it open; SQLite then refuses every
// write on that connection ("attempt to write a readonly database") and never recovers by itself.
// So every command that uses the connection first makes it the connection to the file now at the
// data file's path.
#pragma once

#include "base/result.hpp"
#include "store/db.hpp"

namespace dv {

struct AppStore;

// With the database lock held, `db` being the guarded connection. Nothing to do (false) while the
// open file is still the one at the path (one stat), or while the store works in memory or needs a
// restore. Otherwise (true) the path is opened as a start opens it, the file made with its schema
// when nothing is there; the open connection's dataset and saved months are written into it (saved
// months only that file holds stay), since they are what the page shows; the store switches to it
// and logs what happened. A file that cannot be opened, fails a check or cannot take the schedule is
// left as it is and the open connection kept: the failure's one line, logged once while it lasts;
// the next command tries again.
Result<bool> follow_data_file(AppStore& store, Connection& db);

}  // namespace dv
