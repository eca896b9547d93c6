// The ranking page: three lists, filled by the program through showRank,
// from the service's static address once the program hands it over, or,
// without one, through the program's request to the service (gotoUrl).
(function () {
  'use strict';
  var lists = { hot: null, 'new': null, end: null };
  var current = 'hot';
  var domain = '';

  // Whether the name is one of the page's lists (a string, not a member
  // every object has).
  function isList(name) {
    return typeof name === 'string' && Object.prototype.hasOwnProperty.call(lists, name);
  }

  function show() {
    Store.renderBooks(document.getElementById('books'), lists[current] || [],
                      document.getElementById('empty'));
  }

  // The list the program was asked for, whose answer is awaited.
  var asked = '';

  // Without the static address (or a list it lacks), the program asks the
  // service for the list; its answer comes through successCallback.
  function ask(name) {
    asked = name;
    Store.call('gotoUrl', '/pc/page/rank?list=' + encodeURIComponent(name));
  }

  function load(name) {
    if (lists[name]) return;
    if (!domain) { ask(name); return; }
    Store.fetchJson(domain + 'rank_' + name + '.json').then(function (data) {
      if (data) { lists[name] = data; if (name === current) show(); } else { ask(name); }
    });
  }

  // Page function: showRank(list name, JSON text or array of books).
  window.showRank = function (name, data) {
    if (!isList(name)) return;
    lists[name] = data;
    if (name === current) show();
  };

  // Page function: the service's answer to gotoUrl, as JSON text
  // {list, books}.
  window.successCallback = function (text) {
    var reply;
    try { reply = JSON.parse(String(text)); } catch (e) { return; }
    if (!reply || typeof reply !== 'object') return;
    var name = isList(reply.list) ? reply.list : asked;
    if (!isList(name)) return;
    lists[name] = Store.bookArray(reply);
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

  // The program hands the static address over once the page has loaded;
  // when none comes, the lists are asked of the program.
  window.addEventListener('load', function () {
    setTimeout(function () { if (!domain) load(current); }, 500);
  });
})();
