/*
 * Joins the program to the page's backend and tells the page of the end, from Ended or, failing
 * that, Finish.
 */
#include "platform/web/page_platform.h"

#include <cstdio>

namespace spiral {

bool PagePlatform::Configure(const RunConfig&, std::string*) {
  return true;
}

void PagePlatform::Bind(BackendLinks links) {
  links.display_key = [this](Key key) { PressDisplayKey(key); };
  backend_.Bind(links);
}

void PagePlatform::Attach(const ProgramLinks& links) {
  links_ = links;
  // The backend keeps the pointer, so it gets the member copy, not the caller's object.
  backend_.Attach(&links_);
}

void PagePlatform::Ended(int status, const std::string& message, int64_t frames_done) {
  // From here the backend calls none of the program's links.
  backend_.Attach(nullptr);
  if (!message.empty()) std::fprintf(stderr, "spiral: %s\n", message.c_str());
  ReportEndToPage(status, frames_done);
  reported_ = true;
}

int PagePlatform::Finish(int status) {
  // An end before any run (a bad address) is shown all the same.
  if (!reported_) ReportEndToPage(status, 0);
  return status;
}

}  // namespace spiral
