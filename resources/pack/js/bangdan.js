// The ranking page: three lists, filled by the program through showRank or
// from the service's static address once the program hands it over.
(function () {
  'use strict';
  var lists = { hot: null, 'new': null, end: null };
  var current = 'hot';
  var domain = '';

  function show() {
    Store.renderBooks(document.getElementById('books'), lists[current] || [],
                      document.getElementById('empty'));
  }

  function load(name) {
    if (!domain || lists[name]) return;
    Store.fetchJson(domain + 'rank_' + name + '.json').then(function (data) {
      if (data) { lists[name] = data; if (name === current) show(); }
    });
  }

  // Page function: showRank(list name, JSON text or array of books).
  window.showRank = function (name, data) {
    if (!(name in lists)) return;
    lists[name] = data;
    if (name === current) show();
  };

  // Page function: the service's static address.
  window.setStaticDomain = function (url) {
    domain = String(url || '');
    if (domain && domain.charAt(domain.length - 1) !== '/') domain += '/';
    load(current);
  };

  document.addEventListener('DOMContentLoaded', function () {
    var tabs = document.querySelectorAll('#tabs .tab');
    Array.prototype.forEach.call(tabs, function (tab) {
      tab.addEventListener('click', function () {
        Array.prototype.forEach.call(tabs, function (t) { t.classList.remove('on'); });
        tab.classList.add('on');
        current = tab.getAttribute('data-list');
        show();
        load(current);
      });
    });
    show();
  });
})();
