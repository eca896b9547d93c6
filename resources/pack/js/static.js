// Shared helpers of the store pages. Data reaches a page only through its
// page functions or from the service's static address; every value is put
// into the page as text, never as markup.
var Store = (function () {
  'use strict';

  function external() {
    try { return window.external || null; } catch (e) { return null; }
  }

  // Calls a name of window.external; a missing bridge is not an error.
  function call(name) {
    var ext = external();
    var args = Array.prototype.slice.call(arguments, 1);
    try {
      if (ext && typeof ext[name] === 'function') return ext[name].apply(ext, args);
    } catch (e) { /* the program refused the call */ }
    return undefined;
  }

  // Calls a name of window.external as call does; false when there is no
  // bridge to take it or the program refused it, so that a page waiting for
  // the call's answer knows none will come.
  function tryCall(name) {
    var ext = external();
    var args = Array.prototype.slice.call(arguments, 1);
    try {
      if (!ext || typeof ext[name] !== 'function') return false;
      ext[name].apply(ext, args);
      return true;
    } catch (e) {
      return false;
    }
  }

  function el(tag, cls, text) {
    var n = document.createElement(tag);
    if (cls) n.className = cls;
    if (text !== undefined && text !== null) n.textContent = String(text);
    return n;
  }

  function clear(node) { while (node.firstChild) node.removeChild(node.firstChild); }

  // Accepts an array, an object holding one, or JSON text of either.
  function bookArray(data) {
    if (typeof data === 'string') {
      try { data = JSON.parse(data); } catch (e) { return []; }
    }
    if (Array.isArray(data)) return data;
    if (data && typeof data === 'object') {
      var keys = ['books', 'data', 'list', 'rows'];
      for (var i = 0; i < keys.length; i++) if (Array.isArray(data[keys[i]])) return data[keys[i]];
    }
    return [];
  }

  // A value the page can show: a string, or a finite number as its digits;
  // anything else (an object, a list, null) reads as ''.
  function text(v) {
    if (typeof v === 'string') return v;
    if (typeof v === 'number' && isFinite(v)) return String(v);
    return '';
  }

  // The first of the named members of an entry that reads as text; '' when
  // the entry is no object or none does.
  function field(b, names) {
    if (!b || typeof b !== 'object') return '';
    for (var i = 0; i < names.length; i++) {
      var v = text(b[names[i]]);
      if (v !== '') return v;
    }
    return '';
  }

  // Fills a list with book rows; a click opens the book in the program.
  // An entry without a readable name is left out; the others show.
  function renderBooks(list, data, emptyNode) {
    var books = bookArray(data);
    clear(list);
    books.forEach(function (b, i) {
      var name = field(b, ['book_name', 'title', 'name']);
      if (!name) return;
      var id = field(b, ['story_id', 'id']);
      var newest = field(b, ['last_chapter', 'newest', 'chapter']);
      var author = field(b, ['author']);
      var li = el('li', 'book');
      li.appendChild(el('span', 'rank', i + 1));
      var info = el('div', 'info');
      info.appendChild(el('div', 'name', name));
      var meta = [author, newest].filter(Boolean).join(' · ');
      info.appendChild(el('div', 'meta', meta || '\u00a0'));
      li.appendChild(info);
      li.title = name;
      li.addEventListener('click', function () { call('gotoBook', name, id, newest); });
      list.appendChild(li);
    });
    var shown = list.children.length > 0;
    list.classList.toggle('hidden', !shown);
    if (emptyNode) emptyNode.classList.toggle('hidden', shown);
    return shown;
  }

  // What a list of a page shows: 'loading' (its answer is awaited: the
  // waiting rows), 'failed' (no answer came: the empty box saying why),
  // 'none' (the answer held no book: the empty box) or 'list' (the rows).
  // nodes: {list, loading, empty}; the empty box shows the line of its
  // reason (data-why).
  function showState(nodes, state) {
    var waiting = state === 'loading';
    var empty = state === 'failed' || state === 'none';
    if (nodes.loading) nodes.loading.classList.toggle('hidden', !waiting);
    if (nodes.list) nodes.list.classList.toggle('hidden', state !== 'list');
    if (nodes.empty) {
      nodes.empty.classList.toggle('hidden', !empty);
      if (empty) nodes.empty.setAttribute('data-why', state);
    }
  }

  // Fills a list with the books of an answer and shows it, or the empty box
  // when none of them can be shown.
  function showBooks(nodes, data) {
    var shown = renderBooks(nodes.list, data, null);
    showState(nodes, shown ? 'list' : 'none');
    return shown;
  }

  // The waiting rows: every list of class "skeleton" gets as many grey rows
  // as its data-rows says, shaped as the book rows that will replace them.
  function fillSkeletons() {
    var lists = document.querySelectorAll('ul.skeleton');
    Array.prototype.forEach.call(lists, function (ul) {
      var n = parseInt(ul.getAttribute('data-rows'), 10) || 6;
      for (var i = 0; i < n; i++) {
        var li = el('li', 'book');
        li.appendChild(el('span', 'rank'));
        var info = el('div', 'info');
        info.appendChild(el('div', 'bar'));
        info.appendChild(el('div', 'bar short'));
        li.appendChild(info);
        ul.appendChild(li);
      }
    });
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', fillSkeletons);
  } else {
    fillSkeletons();
  }

  // GET JSON from the static address; resolves null on any failure or
  // after the time limit, so that a page never waits on the network.
  function fetchJson(url, ms) {
    return new Promise(function (resolve) {
      var done = false;
      function finish(v) { if (!done) { done = true; resolve(v); } }
      setTimeout(function () { finish(null); }, ms || 5000);
      try {
        var xhr = new XMLHttpRequest();
        xhr.open('GET', url, true);
        xhr.onload = function () {
          if (xhr.status !== 200) return finish(null);
          try { finish(JSON.parse(xhr.responseText)); } catch (e) { finish(null); }
        };
        xhr.onerror = function () { finish(null); };
        xhr.send();
      } catch (e) { finish(null); }
    });
  }

  return { call: call, tryCall: tryCall, el: el, clear: clear, text: text, field: field,
           renderBooks: renderBooks, bookArray: bookArray, fetchJson: fetchJson,
           showState: showState, showBooks: showBooks };
})();
