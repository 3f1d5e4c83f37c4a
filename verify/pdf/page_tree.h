#pragma once
// The pages of a document's page tree, in the order a viewer numbers them: depth first, in the
// order of each node's /Kids, each node visited once and no deeper than a bound, so that a tree
// that loops or nests without end is still read in one pass.

#include <functional>
#include <vector>

#include "verify/pdf/pdf_object.h"

// The page objects under the page tree node `root`, in page order. `object` gives the object of
// a number (nullptr when there is none).
std::vector<int> PageObjects(int root, const std::function<const PdfObject*(int)>& object);
