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

  return { call: call, el: el, clear: clear, text: text, field: field,
           renderBooks: renderBooks, bookArray: bookArray, fetchJson: fetchJson };
})();
