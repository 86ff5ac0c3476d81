// The backend's waits where the program runs in the page itself (a build
// with ASYNCIFY, web/page.js): both return to the page's event loop and
// come back when the page's promise settles.
mergeInto(LibraryManager.library, {
  spiral_page_yield: function () {
    return Asyncify.handleAsync(() => Module.page.yieldToPage());
  },
  spiral_page_sleep: function (ms) {
    return Asyncify.handleAsync(() => Module.page.sleep(ms));
  },
});
