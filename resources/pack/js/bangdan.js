// The ranking page: three lists, filled by the program through showRank,
// from the service's static address once the program hands it over, or,
// without one, through the program's request to the service (gotoUrl),
// whose answer comes through successCallback and whose failure through
// failCallback.
//
// A list is not asked for (undefined), 'loading' while its answer is
// awaited, 'failed' when none came, or the array of its books. The list on
// screen shows the waiting rows until its answer came; the empty box only
// when the request failed or the answer held no book.
(function () {
  'use strict';
  var lists = { hot: undefined, 'new': undefined, end: undefined };
  var current = 'hot';
  var domain = '';

  // Whether the name is one of the page's lists (a string, not a member
  // every object has).
  function isList(name) {
    return typeof name === 'string' && Object.prototype.hasOwnProperty.call(lists, name);
  }

  function nodes() {
    return { list: document.getElementById('books'),
             loading: document.getElementById('loading'),
             empty: document.getElementById('empty') };
  }

  function show() {
    var state = lists[current];
    if (Array.isArray(state)) {
      Store.showBooks(nodes(), state);
    } else {
      Store.showState(nodes(), state === 'failed' ? 'failed' : 'loading');
    }
  }

  function settle(name, state) {
    lists[name] = state;
    if (name === current) show();
  }

  // The list whose gotoUrl answer is awaited. The program keeps one request:
  // asking for another list retires it.
  var asked = '';

  // Without the static address (or a list it lacks), the program asks the
  // service for the list; its answer comes through successCallback.
  function ask(name) {
    if (asked && asked !== name && lists[asked] === 'loading') lists[asked] = undefined;
    asked = name;
    settle(name, 'loading');
    if (!Store.tryCall('gotoUrl', '/pc/page/rank?list=' + encodeURIComponent(name))) {
      asked = '';
      settle(name, 'failed');
    }
  }

  // Asks for a list not yet asked for, and again for one whose request
  // failed (its tab chosen again).
  function load(name) {
    if (Array.isArray(lists[name]) || lists[name] === 'loading') return;
    if (!domain) { ask(name); return; }
    settle(name, 'loading');
    Store.fetchJson(domain + 'rank_' + name + '.json').then(function (data) {
      if (lists[name] !== 'loading' || name === asked) return;
      if (data) {
        settle(name, Store.bookArray(data));
      } else if (name === current) {
        ask(name);
      } else {
        lists[name] = undefined;  // asked when its tab shows again
      }
    });
  }

  // The list a reply or a failure is for: the one it names, else the one
  // asked for.
  function listOf(named) {
    return isList(named) ? named : asked;
  }

  // Page function: showRank(list name, JSON text or array of books).
  window.showRank = function (name, data) {
    if (!isList(name)) return;
    settle(name, Store.bookArray(data));
  };

  // The request for the list failed: it shows the failure (chosen again,
  // it is asked again).
  function fail(name) {
    if (!isList(name) || lists[name] !== 'loading') return;
    if (name === asked) asked = '';
    settle(name, 'failed');
  }

  // Page function: the service's answer to gotoUrl, as JSON text
  // {list, books}. An answer the page cannot read (no JSON, no object) is
  // the failure of the list asked for.
  window.successCallback = function (text) {
    var reply = null;
    try { reply = JSON.parse(String(text)); } catch (e) { reply = null; }
    if (!reply || typeof reply !== 'object') {
      fail(asked);
      return;
    }
    var name = listOf(reply.list);
    if (!isList(name)) return;
    if (name === asked) asked = '';
    settle(name, Store.bookArray(reply));
  };

  // Page function: the gotoUrl request of the path failed (no answer, an
  // error status, the time ran out, an answer that is no JSON).
  window.failCallback = function (path) {
    var found = /[?&]list=([^&#]*)/.exec(String(path));
    fail(listOf(found ? decodeURIComponent(found[1]) : ''));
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
