#pragma once

#include "storeset.h"

// The SQL of db/ that makes each shipped store, by the store's name ("setting.db"); the build
// writes it in from db/*.sql.
vnq::StoreSchemas shippedSchemas();
