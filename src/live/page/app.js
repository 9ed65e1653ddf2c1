// The live timing page: the snapshot from the event stream, drawn as the
// race board; the race clock runs on here between messages; the stream is
// opened again by itself when the network or the program went away.
// When the stream closes, or nothing comes for LOST_AFTER_MS (the program
// sends something at least every 1.5 s), a banner says since when nothing
// came, the clock stands and the last standings stay. They are kept in
// localStorage, so a reload shows them too (the service worker keeps the
// page itself where the browser lets it: localhost or https). The banner
// goes when fresh data comes.
// A wide screen (a TV, a kiosk) gets the TV view: the rows fill the height,
// the text is read across the room, the race state in a header band.
// "?view=tv" or "?view=phone" choose the view whatever the screen.
// The words come in the program's language with each snapshot ("words",
// "lang"); a word missing there stays English.
'use strict';

const ID_COLOURS = ['#f8da2e', '#00c000', '#ff0000', '#00c0c0', '#ffffff', '#ff00ff'];
const KEEP_ALIVE_MS = 1500;   // the program's longest silence on a live stream
const LOST_AFTER_MS = 3500;   // silence taken as the connection lost (within 5 s of the last message)
const CONNECT_WITHIN_MS = 5000; // an opening stream given up after this
const KEPT = 'zvt-live-last'; // localStorage: {snapshot, at}
let state = null;
let receivedAt = 0;           // performance.now() of the snapshot in state
let lastMessageAt = performance.now(); // of any message (before the first: the page's start)
let lastMessageWall = 0;      // Date.now() of the last message; 0: none known
let lost = false;
let socket = null;
let socketFresh = true;       // no message yet on this stream
let socketOpenedAt = 0;
let retryMs = 500;
let retryTimer = 0;

// A lap time as the board writes it, "3,456"; 0 and below as they are.
function seconds(ms) {
  const sign = ms < 0 ? '-' : '';
  ms = Math.abs(ms);
  return sign + Math.floor(ms / 1000) + ',' + String(ms % 1000).padStart(3, '0');
}

// As the board's race clock: hours, minutes and seconds, "01:30.00".
function clockText(ms) {
  const t = Math.max(0, Math.floor(ms / 1000));
  const two = (n) => String(n).padStart(2, '0');
  return two(Math.floor(t / 3600)) + ':' + two(Math.floor(t / 60) % 60) + '.' + two(t % 60);
}

// The browser's local time of day, "14:03:22".
function timeOfDay(wallMs) {
  const d = new Date(wallMs);
  const two = (n) => String(n).padStart(2, '0');
  return two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + two(d.getSeconds());
}

function cell(tr, cls, text) {
  const td = document.createElement('td');
  td.className = cls;
  td.textContent = text;
  tr.appendChild(td);
  return td;
}

// The page's English: the words written in index.html (taken from it as the
// page starts) and these, which only the script writes.
const ENGLISH = {waiting: 'WAITING', running: 'RUNNING', paused: 'PAUSED', held: 'HELD', ended: 'FINISHED',
                 racePaused: 'RACE PAUSED', raceHeld: 'RACE HELD', connectionLost: 'CONNECTION LOST',
                 lastUpdate: 'last update %1', toGo: '%1 TO GO', event: 'EVENT', standings: 'STANDINGS',
                 heat: 'HEAT', final: '%1 FINAL', heatOf: 'HEAT %1 OF %2', pts: 'PTS'};
for (const el of document.querySelectorAll('[data-word]')) ENGLISH[el.dataset.word] = el.textContent;
const PHASES = ['waiting', 'running', 'paused', 'held', 'ended'];

// A word in the program's language, English where the program sent none
// (or something that is no text); "%1" in it stands for value.
function word(key, value) {
  const words = state && state.words && typeof state.words === 'object' ? state.words : {};
  const own = Object.prototype.hasOwnProperty.call(words, key) && typeof words[key] === 'string' && words[key].trim();
  const text = own ? words[key] : (ENGLISH[key] || '');
  if (value === undefined) return text;
  return text.includes('%1') ? text.replace('%1', () => String(value)) : text + ' ' + value;
}

function showWords() {
  for (const el of document.querySelectorAll('[data-word]')) el.textContent = word(el.dataset.word);
  const lang = state && typeof state.lang === 'string' && /^[a-z]{2}$/.test(state.lang) ? state.lang : 'en';
  document.documentElement.lang = lang;
}

const VIEW = new URLSearchParams(location.search).get('view');

// A screen at least 1280 px wide and wider than tall is taken for a TV.
function chooseView() {
  const tv = VIEW === 'tv' || (VIEW !== 'phone' && window.innerWidth >= 1280 && window.innerWidth > window.innerHeight);
  document.body.classList.toggle('tv', tv);
}

function draw() {
  if (!state) return;
  showWords();
  const waiting = state.phase === 'waiting';
  const ended = state.phase === 'ended';
  document.getElementById('waiting').hidden = !waiting;
  document.getElementById('waiting').textContent = state.waitingText;
  document.getElementById('board').hidden = waiting;
  document.getElementById('mode').textContent = waiting ? 'ZVT' : state.mode;
  const counter = document.getElementById('counter');
  counter.textContent = waiting ? '' :
    (state.targetLaps > 0 ? state.leaderLaps + ' / ' + state.targetLaps : String(state.leaderLaps));
  if (!waiting && state.targetLaps > 0) {
    const togo = document.createElement('small');
    togo.className = 'togo';
    togo.textContent = word('toGo', Math.max(0, state.targetLaps - state.leaderLaps));
    counter.append(' ', togo);
  }
  const phase = document.getElementById('phase');
  phase.textContent = PHASES.includes(state.phase) ? word(state.phase) : '';
  phase.className = state.phase;
  // Paused or held: a band below the header, in every view.
  const paused = document.getElementById('paused');
  paused.hidden = state.phase !== 'paused' && state.phase !== 'held';
  paused.textContent = word(state.phase === 'held' ? 'raceHeld' : 'racePaused');
  const body = document.getElementById('lines');
  body.textContent = '';
  for (const l of state.lines) {
    const tr = document.createElement('tr');
    tr.dataset.row = l.row;
    if (l.out || l.disqualified) tr.className = 'out';
    cell(tr, 'pos', l.place);
    const id = cell(tr, 'id', l.controller || l.row);
    id.style.background = ID_COLOURS[(l.row - 1) % 6];
    const name = cell(tr, 'name', '');
    if (l.flag) {
      const img = document.createElement('img');
      img.src = l.flag;
      img.alt = '';
      img.onerror = () => img.remove(); // the program is gone: no broken picture
      name.appendChild(img);
    }
    name.appendChild(document.createTextNode(l.driver));
    if (l.mark) {
      // The race director's penalty, beside the driver.
      const mark = document.createElement('span');
      mark.className = 'mark penalty';
      mark.textContent = l.mark;
      name.appendChild(mark);
    }
    const car = document.createElement('small');
    car.textContent = l.car;
    name.appendChild(car);
    cell(tr, 'laps', l.laps);
    cell(tr, 'last', l.laps > 0 ? seconds(l.lastMs) : '');
    const best = cell(tr, 'best', l.bestLap > 0 ? seconds(l.bestMs) : '');
    if (l.record) best.classList.add(l.record);
    cell(tr, 'gap', l.gap);
    const fuel = cell(tr, 'fuel wide', '');
    if (l.fuel >= 0) {
      const bar = document.createElement('div');
      bar.className = 'bar';
      bar.style.width = Math.round(l.fuel * 100 / 15) + '%';
      fuel.appendChild(bar);
    }
    body.appendChild(tr);
  }
  const decisions = document.getElementById('decisions');
  decisions.textContent = '';
  for (const line of state.decisions || []) {
    const li = document.createElement('li');
    li.textContent = line;
    decisions.appendChild(li);
  }
  decisions.hidden = !(state.decisions || []).length;
  const podium = document.getElementById('podium');
  podium.hidden = !ended || state.podium.length === 0;
  podium.textContent = '';
  for (const p of state.podium) {
    const li = document.createElement('li');
    li.className = 'p' + p.place;
    const place = document.createElement('span');
    place.textContent = p.place;
    li.appendChild(place);
    li.appendChild(document.createTextNode(p.driver));
    podium.appendChild(li);
  }
  drawEvent();
  drawTeams();
  tick();
}

// A team race: the teams by place, who is in each car, laps and pit stops.
function drawTeams() {
  const part = state.teams && typeof state.teams === 'object' ? state.teams : null;
  const teams = part && Array.isArray(part.teams) ? part.teams : [];
  document.getElementById('teams').hidden = teams.length === 0;
  const body = document.getElementById('teamLines');
  body.textContent = '';
  for (const t of teams) {
    const tr = document.createElement('tr');
    cell(tr, 'pos', t.place > 0 ? t.place : '');
    const name = cell(tr, 'name', t.name);
    if (t.row >= 1 && t.row <= 6) name.style.borderLeft = '0.5em solid ' + ID_COLOURS[t.row - 1];
    cell(tr, 'name', t.driver);
    cell(tr, 'laps', t.laps);
    cell(tr, 'heats', t.pits);
    body.appendChild(tr);
  }
}

// The event tonight: the heat called and the two after it, then the
// standings after the heats run.
function drawEvent() {
  const ev = state.event && typeof state.event === 'object' ? state.event : null;
  const section = document.getElementById('event');
  section.hidden = !ev;
  if (!ev) return;
  const label = (h) => h.final ? word('final', h.final) : word('heat', h.heat);
  const heats = Array.isArray(ev.schedule) ? ev.schedule : [];
  const of = word('heatOf').replace('%1', () => String(ev.called)).replace('%2', () => String(ev.heats));
  document.getElementById('eventTitle').textContent = ev.name + (ev.called > 0 ? ' \u00b7 ' + of : '');
  const list = document.getElementById('eventHeats');
  list.textContent = '';
  const at = heats.findIndex((h) => h.status === 'next');
  for (const h of at < 0 ? [] : heats.slice(at, at + 3)) {
    const li = document.createElement('li');
    if (h.status === 'next') li.className = 'next';
    const what = document.createElement('strong');
    what.textContent = label(h);
    li.appendChild(what);
    li.appendChild(document.createTextNode(' ' + (Array.isArray(h.seats) ? h.seats.join(' \u00b7 ') : '')));
    list.appendChild(li);
  }
  document.getElementById('eventScore').textContent = ev.points ? word('pts') : word('laps');
  const body = document.getElementById('eventLines');
  body.textContent = '';
  for (const l of Array.isArray(ev.standings) ? ev.standings : []) {
    const tr = document.createElement('tr');
    if (l.withdrawn) tr.className = 'out';
    cell(tr, 'pos', l.place);
    cell(tr, 'name', l.driver);
    cell(tr, 'score', l.score);
    cell(tr, 'heats', l.heats);
    body.appendChild(tr);
  }
}

function tick() {
  const now = performance.now();
  if (!lost && now - lastMessageAt > LOST_AFTER_MS) {
    // Nothing for too long: the program or the network is gone without a
    // word. An open stream that fell silent is given up for a new one.
    connectionLost();
    if (socket && socket.readyState === WebSocket.OPEN) {
      dropSocket();
      retry();
    }
  } else if (socket && socket.readyState === WebSocket.CONNECTING && now - socketOpenedAt > CONNECT_WITHIN_MS) {
    dropSocket();
    retry();
  }
  if (!state) return;
  let ms = state.raceMs;
  if (state.clockRunning) ms += now - receivedAt;
  if (state.raceTimeMs > 0) ms = Math.max(0, state.raceTimeMs - ms); // the time left, as on the board
  document.getElementById('clock').textContent = state.phase === 'waiting' ? '' : clockText(ms);
}

function showConnection() {
  // "CONNECTION LOST, last update 14:03:22"; a narrow screen breaks the
  // line after the comma.
  const banner = document.getElementById('lost');
  banner.hidden = !lost;
  banner.textContent = '';
  const what = document.createElement('strong');
  what.textContent = word('connectionLost') + (lastMessageWall > 0 ? ',' : '');
  banner.appendChild(what);
  if (lastMessageWall > 0) {
    const when = document.createElement('span');
    when.textContent = word('lastUpdate', timeOfDay(lastMessageWall));
    banner.append(' ', when);
  }
  document.body.classList.toggle('lost', lost);
  document.getElementById('link').className = socket && socket.readyState === WebSocket.OPEN && !lost ? 'up' : 'down';
}

// The last standings and when they came, for a reload.
function keep() {
  if (!state) return;
  try {
    localStorage.setItem(KEPT, JSON.stringify({snapshot: state, at: lastMessageWall}));
  } catch (e) { /* no storage (private mode, full): the page goes on without */ }
}

function restore() {
  let kept = null;
  try { kept = JSON.parse(localStorage.getItem(KEPT)); } catch (e) { return; }
  if (!kept || !kept.snapshot || kept.snapshot.type !== 'snapshot' || !Array.isArray(kept.snapshot.lines)) return;
  state = kept.snapshot;
  state.clockRunning = false; // kept, not live: it stands until fresh data comes
  receivedAt = performance.now();
  lastMessageWall = Number(kept.at) || 0;
  draw();
}

function connectionLost() {
  if (lost) return;
  lost = true;
  if (state && state.clockRunning) {
    // The clock stands where the race was last known to go on: at the
    // latest when the next message was due.
    const stopAt = Math.min(performance.now(), lastMessageAt + KEEP_ALIVE_MS);
    state.raceMs += Math.max(0, stopAt - receivedAt);
    state.clockRunning = false;
    receivedAt = stopAt;
  }
  keep();
  showConnection();
  tick();
}

function dropSocket() {
  const ws = socket;
  socket = null;
  if (!ws) return;
  ws.onopen = ws.onmessage = ws.onclose = null;
  try { ws.close(); } catch (e) { /* already gone */ }
}

function retry() {
  clearTimeout(retryTimer);
  retryTimer = setTimeout(connect, retryMs);
  retryMs = Math.min(retryMs * 2, 5000);
}

function connect() {
  dropSocket();
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  const ws = new WebSocket(scheme + location.host + '/api/events');
  socket = ws;
  socketFresh = true;
  socketOpenedAt = performance.now();
  ws.onopen = () => { retryMs = 500; showConnection(); };
  ws.onmessage = (m) => {
    let msg;
    try { msg = JSON.parse(m.data); } catch (e) { return; }
    lastMessageAt = performance.now();
    lastMessageWall = Date.now();
    if (msg.type !== 'snapshot') return;
    // The same snapshot again (nothing happened) needs no new board.
    const same = !socketFresh && state && msg.seq === state.seq && msg.phase === state.phase && msg.lang === state.lang;
    socketFresh = false;
    state = msg;
    receivedAt = lastMessageAt;
    keep();
    if (lost) {
      lost = false; // fresh data: the connection is back
      showConnection();
    }
    if (same) tick(); else draw();
  };
  ws.onclose = () => {
    socket = null;
    connectionLost();
    showConnection();
    retry();
  };
}

if ('serviceWorker' in navigator) navigator.serviceWorker.register('/sw.js').catch(() => {});
chooseView();
window.addEventListener('resize', chooseView);
restore();
setInterval(tick, 100);
connect();
