// The backend's waits where the program runs in a worker of its own
// (web/worker.js): the page runs beside it, so nothing yields, and a sleep
// blocks the worker until its time is up or the page wakes it.
mergeInto(LibraryManager.library, {
  spiral_page_yield: function () {},
  spiral_page_sleep: function (ms) {
    Module.page.sleep(ms);
  },
});
