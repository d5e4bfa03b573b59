'use strict';

// Every text that comes from the schedule, the log or the node is put in with textContent,
// never as markup.
(function () {
    const refreshMs = 2000;
    const timeoutMs = 5000;
    const fallback = {
        noAnswer: 'Tolvane has not answered since %1.',
        denied: 'Access refused: open the page again with its token.',
    };
    let texts = null;
    let lastAnswer = null;

    const byId = (id) => document.getElementById(id);
    const text = (key) => (texts && texts[key]) || fallback[key] || key;
    const fill = (template, ...args) =>
        String(template).replace(/%(\d)/g, (m, n) => (args[n - 1] === undefined ? m : args[n - 1]));

    function put(el, value) {
        el.textContent = value === null || value === undefined ? '' : String(value);
    }

    async function getJson(path) {
        const abort = new AbortController();
        const timer = setTimeout(() => abort.abort(), timeoutMs);
        try {
            const reply = await fetch(path, { credentials: 'same-origin', cache: 'no-store',
                                              signal: abort.signal });
            if (reply.status === 401) {
                const e = new Error('denied');
                e.denied = true;
                throw e;
            }
            if (!reply.ok)
                throw new Error('HTTP ' + reply.status);
            return await reply.json();
        } finally {
            clearTimeout(timer);
        }
    }

    function applyTexts() {
        document.documentElement.lang = text('lang');
        document.title = text('title');
        for (const el of document.querySelectorAll('[data-text]'))
            put(el, text(el.dataset.text));
    }

    const lineStateKey = {
        pending: 'pending', running: 'lineRunning', done: 'done', failed: 'lineFailed',
        stopped: 'lineStopped', skipped: 'skipped',
    };
    const colourClass = { running: 'line-running', finished: 'line-finished', failed: 'line-failed' };

    function cell(row, value, cls) {
        const td = document.createElement('td');
        if (cls)
            td.className = cls;
        put(td, value);
        row.appendChild(td);
    }

    function renderHeader(s) {
        const state = byId('state');
        state.className = 'state state-' + s.state;
        put(state, text(s.state));
        const prompt = byId('prompt');
        prompt.hidden = !(s.state === 'waiting' && s.prompt);
        put(prompt, s.prompt);

        const p = s.progress || {};
        const bar = byId('bar');
        bar.max = Math.max(p.total || 0, 1);
        bar.value = Math.min(p.done || 0, p.total || 0);
        put(byId('progress-text'), p.total ? fill(text('progress'), p.done, p.total) : '');
        put(byId('remaining'), p.active ? fill(text('remaining'), p.remaining, p.finishClock) : '');
    }

    function renderCurrent(s) {
        const c = s.current;
        byId('current').hidden = !c;
        byId('no-current').hidden = !!c;
        if (!c)
            return;
        put(byId('cur-number'), c.number);
        put(byId('cur-sample'), c.sample);
        put(byId('cur-edge'), c.element ? c.element + '-' + c.edge : '');
        put(byId('cur-scan'), c.scanType);
        put(byId('cur-stage'), c.stage);
    }

    function renderLines(s) {
        const body = byId('lines');
        const rows = document.createDocumentFragment();
        for (const l of s.lines || []) {
            const tr = document.createElement('tr');
            tr.className = (colourClass[l.colour] || '') + ' state-' + l.state;
            tr.dataset.number = l.number;
            cell(tr, l.number, 'num');
            cell(tr, l.holder, 'opt');
            cell(tr, l.sample);
            cell(tr, l.elementEdge);
            cell(tr, l.scanType, 'opt');
            cell(tr, l.estimated, 'opt num');
            cell(tr, text(lineStateKey[l.state] || l.state));
            rows.appendChild(tr);
        }
        body.replaceChildren(rows);
    }

    function renderFlags(s) {
        const list = byId('flags');
        const items = document.createDocumentFragment();
        for (const f of s.flags || []) {
            const li = document.createElement('li');
            li.className = f.on ? 'on' : 'off';
            li.dataset.name = f.name;
            put(li, f.label);
            items.appendChild(li);
        }
        list.replaceChildren(items);
        put(byId('relay'), text(s.relay));
    }

    function renderLog(s) {
        const list = byId('log');
        const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 4;
        const items = document.createDocumentFragment();
        for (const l of s.log || []) {
            const li = document.createElement('li');
            if (/^#[0-9a-fA-F]{6}$/.test(l.colour))
                li.style.color = l.colour;
            put(li, l.text);
            items.appendChild(li);
        }
        list.replaceChildren(items);
        if (atEnd)
            list.scrollTop = list.scrollHeight;
    }

    function render(s) {
        renderHeader(s);
        renderCurrent(s);
        renderLines(s);
        renderFlags(s);
        renderLog(s);
        put(byId('updated'), fill(text('updated'), new Date().toLocaleTimeString()));
        put(byId('version'), fill(text('version'), s.version));
    }

    function showTrouble(message) {
        const banner = byId('banner');
        put(banner, message);
        banner.hidden = false;
        document.body.classList.add('stale');
    }

    async function refresh() {
        try {
            if (!texts) {
                texts = await getJson('/api/texts');
                applyTexts();
            }
            const status = await getJson('/api/status');
            lastAnswer = new Date();
            render(status);
            byId('banner').hidden = true;
            document.body.classList.remove('stale');
        } catch (e) {
            if (e.denied)
                showTrouble(text('denied'));
            else
                showTrouble(fill(text('noAnswer'), lastAnswer ? lastAnswer.toLocaleTimeString() : '-'));
        } finally {
            setTimeout(refresh, refreshMs);
        }
    }

    refresh();
})();
