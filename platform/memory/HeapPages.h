#pragma once

namespace Platform {

// Lets the runtime heap grow in large steps and asks that what it holds, and
// will hold, be backed by the system's large pages where it offers them. The
// general pool's blocks are runtime-heap allocations of their own, thousands
// of which the per-frame walks visit: on small pages each visit is likely a
// translation miss of its own. Only advice: the heap's contents, and what any
// allocation returns, are the same either way. Called again after the heap may
// have grown, it extends the advice over the new part; it costs next to nothing
// when the heap has not grown, so callers may ask after every allocation that
// could have grown it.
void PreferLargeHeapPages();

}  // namespace Platform
