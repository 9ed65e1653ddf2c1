// The live timing page: the snapshot from the event stream, drawn as the
// race board; the race clock runs on here between messages; the stream is
// opened again by itself when the network or the program went away.
'use strict';

const ID_COLOURS = ['#f8da2e', '#00c000', '#ff0000', '#00c0c0', '#ffffff', '#ff00ff'];
let state = null;
let receivedAt = 0;
let socket = null;
let retryMs = 500;

function seconds(ms) {
  if (!ms || ms <= 0) return '';
  return Math.floor(ms / 1000) + ',' + String(ms % 1000).padStart(3, '0');
}

// As the board's race clock: hours, minutes and seconds, "01:30.00".
function clockText(ms) {
  const t = Math.max(0, Math.floor(ms / 1000));
  const two = (n) => String(n).padStart(2, '0');
  return two(Math.floor(t / 3600)) + ':' + two(Math.floor(t / 60) % 60) + '.' + two(t % 60);
}

function cell(tr, cls, text) {
  const td = document.createElement('td');
  td.className = cls;
  td.textContent = text;
  tr.appendChild(td);
  return td;
}

function draw() {
  if (!state) return;
  const waiting = state.phase === 'waiting';
  const ended = state.phase === 'ended';
  document.getElementById('waiting').hidden = !waiting;
  document.getElementById('waiting').textContent = state.waitingText;
  document.getElementById('board').hidden = waiting;
  document.getElementById('mode').textContent = waiting ? 'ZVT' : state.mode;
  document.getElementById('counter').textContent = waiting ? '' :
    (state.targetLaps > 0 ? state.leaderLaps + ' / ' + state.targetLaps : String(state.leaderLaps));
  const body = document.getElementById('lines');
  body.textContent = '';
  for (const l of state.lines) {
    const tr = document.createElement('tr');
    tr.dataset.row = l.row;
    if (l.out) tr.className = 'out';
    cell(tr, 'pos', l.place);
    const id = cell(tr, 'id', l.controller || l.row);
    id.style.background = ID_COLOURS[(l.row - 1) % 6];
    const name = cell(tr, 'name', '');
    if (l.flag) {
      const img = document.createElement('img');
      img.src = l.flag;
      img.alt = '';
      name.appendChild(img);
    }
    name.appendChild(document.createTextNode(l.driver));
    const car = document.createElement('small');
    car.textContent = l.car;
    name.appendChild(car);
    cell(tr, 'laps', l.laps);
    cell(tr, 'last', seconds(l.lastMs));
    const best = cell(tr, 'best', seconds(l.bestMs));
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
  tick();
}

function tick() {
  if (!state) return;
  let ms = state.raceMs;
  if (state.clockRunning) ms += performance.now() - receivedAt;
  if (state.raceTimeMs > 0) ms = Math.max(0, state.raceTimeMs - ms); // the time left, as on the board
  document.getElementById('clock').textContent = state.phase === 'waiting' ? '' : clockText(ms);
}

function connect() {
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  socket = new WebSocket(scheme + location.host + '/api/events');
  socket.onopen = () => { retryMs = 500; document.getElementById('link').className = 'up'; };
  socket.onmessage = (m) => {
    let msg;
    try { msg = JSON.parse(m.data); } catch (e) { return; }
    if (msg.type !== 'snapshot') return;
    state = msg;
    receivedAt = performance.now();
    draw();
  };
  socket.onclose = () => {
    document.getElementById('link').className = 'down';
    setTimeout(connect, retryMs);
    retryMs = Math.min(retryMs * 2, 5000);
  };
}

setInterval(tick, 100);
connect();
