// The walk over a form's field tree at its limits: it lists what it reached, and says when it
// left a dictionary of the tree unvisited because of a limit, and only then (a repeated object,
// a loop or a list that ends exactly at the limit hides nothing).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "platform/pdflib/form_fields.h"

namespace {

// A document whose form lists `fields` (the inside of its /Fields array), with `objects` by
// number. It has no cross-reference table: qpdf finds the objects by scanning.
class Form {
 public:
  Form(const std::string& fields, const std::map<int, std::string>& objects) {
    text_ = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
            "] >> >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    for (const auto& [number, body] : objects) {
      text_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    text_ += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    qpdf_.setSuppressWarnings(true);
    qpdf_.processMemoryFile("form", text_.data(), text_.size());
  }

  pdflib::FormFieldWalk Walk(const pdflib::FormFieldLimits& limits) {
    return pdflib::CollectFormFields(qpdf_, qpdf_.getAllPages(), limits);
  }

 private:
  std::string text_;  // qpdf reads it in place
  QPDF qpdf_;
};

pdflib::FormFieldLimits Limits(std::size_t depth, std::size_t fields, std::size_t nodes) {
  pdflib::FormFieldLimits limits;
  limits.maxDepth = depth;
  limits.maxFields = fields;
  limits.maxNodes = nodes;
  return limits;
}

std::vector<std::string> Titles(const pdflib::FormFieldWalk& walk) {
  std::vector<std::string> titles;
  for (const auto& field : walk.fields) titles.push_back(pdflib::FullFieldName(field));
  return titles;
}

const std::map<int, std::string> kThree = {
    {10, "<< /T (a) >>"}, {11, "<< /T (b) >>"}, {12, "<< /T (c) >>"}};
// A group of three fields: walking it takes seven nodes (the group, its three kids as entries
// of /Kids, and each kid visited).
const std::map<int, std::string> kGroup = {{10, "<< /T (g) /Kids [11 0 R 12 0 R 13 0 R] >>"},
                                           {11, "<< /T (a) >>"},
                                           {12, "<< /T (b) >>"},
                                           {13, "<< /T (c) >>"}};
// A chain four deep (d.e.f.leaf) and a field beside it.
const std::map<int, std::string> kChain = {{10, "<< /T (d) /Kids [11 0 R] >>"},
                                           {11, "<< /T (e) /Kids [12 0 R] >>"},
                                           {12, "<< /T (f) /Kids [13 0 R] >>"},
                                           {13, "<< /T (leaf) >>"},
                                           {14, "<< /T (beside) >>"}};
const std::map<int, std::string> kLoop = {{10, "<< /T (loop) /Kids [10 0 R 11 0 R] >>"},
                                          {11, "<< /T (child) /Kids [10 0 R] >>"}};

TEST(FieldWalk, StopsAtEachLimitAndSaysSoOnlyWhenItLeftAFieldOut) {
  struct Case {
    const char* what;
    std::string fields;
    std::map<int, std::string> objects;
    pdflib::FormFieldLimits limits;
    std::vector<std::string> titles;
    bool incomplete;
  };
  const Case cases[] = {
      {"fields: one past the limit",
       "10 0 R 11 0 R 12 0 R",
       kThree,
       Limits(32, 2, 100),
       {"a", "b"},
       true},
      {"fields: exactly the limit",
       "10 0 R 11 0 R 12 0 R",
       kThree,
       Limits(32, 3, 100),
       {"a", "b", "c"},
       false},
      {"fields: only repeats and no dictionaries past the limit",
       "10 0 R 11 0 R 10 0 R 11 0 R 5 (x) null",
       kThree,
       Limits(32, 2, 100),
       {"a", "b"},
       false},
      {"fields: a direct dictionary past the limit",
       "10 0 R << >>",
       kThree,
       Limits(32, 1, 100),
       {"a"},
       true},
      {"nodes: exactly the limit",
       "10 0 R",
       kGroup,
       Limits(32, 100, 7),
       {"g.a", "g.b", "g.c"},
       false},
      {"nodes: one short, the last kid not visited",
       "10 0 R",
       kGroup,
       Limits(32, 100, 6),
       {"g.a", "g.b"},
       true},
      {"nodes: kids of the group not looked at", "10 0 R", kGroup, Limits(32, 100, 2), {}, true},
      {"depth: exactly the limit",
       "10 0 R 14 0 R",
       kChain,
       Limits(4, 100, 100),
       {"d.e.f.leaf", "beside"},
       false},
      {"depth: one too deep, the field beside still listed",
       "10 0 R 14 0 R",
       kChain,
       Limits(3, 100, 100),
       {"beside"},
       true},
      {"a loop and a repeated field", "10 0 R 10 0 R", kLoop, Limits(32, 100, 100), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form form(c.fields, c.objects);
    const pdflib::FormFieldWalk walk = form.Walk(c.limits);
    EXPECT_EQ(Titles(walk), c.titles);
    EXPECT_EQ(walk.incomplete, c.incomplete);
  }
}

}  // namespace
