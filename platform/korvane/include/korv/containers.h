// The containers of the base library: the growable array (array.h), the array with in-place room
// (fastarray.h), the intrusive list (list.h) and tree (tree.h), and the hash maps (hashmap.h).
//
// The run-length array of strings and the code-to-name lookups that some filters use are small
// enough to stay local to them; they are not part of the base library.
#pragma once

#include <korv/array.h>
#include <korv/fastarray.h>
#include <korv/hashmap.h>
#include <korv/list.h>
#include <korv/tree.h>
