// The world boards: one page of a board at a time, filtered by the form, each
// entry with a link that plays its run in the game's page.
"use strict";
const form = document.getElementById("filters");
const body = document.querySelector("#board tbody");
const status = document.getElementById("status");
const more = document.getElementById("more");
const PAGE = 50;
let lastRank = 0;
let asked = 0;

// The filters live in the address, so a board can be shared.
function readAddress() {
  const q = new URLSearchParams(location.search);
  for (const el of form.elements) if (q.has(el.name)) el.value = q.get(el.name);
}
function query() {
  const q = new URLSearchParams();
  for (const el of form.elements) q.set(el.name, el.value);
  return q;
}

function cell(row, text, cls) {
  const td = document.createElement("td");
  td.textContent = text;
  if (cls) td.className = cls;
  row.appendChild(td);
  return td;
}

// A run's link, played on this page's own origin.
async function watch(run) {
  status.textContent = "Opening the run…";
  try {
    const r = await fetch("/api/v1/runs/" + encodeURIComponent(run) + "/link");
    const j = await r.json();
    if (!r.ok || !j.link) throw new Error(j.error || r.status);
    const hash = j.link.indexOf("#");
    location.href = "/" + (hash >= 0 ? j.link.slice(hash) : "");
  } catch (e) {
    status.textContent = "This run cannot be opened: " + e.message;
  }
}

async function load(append) {
  const ask = ++asked;
  const q = query();
  const board = q.get("board");
  q.delete("board");
  q.set("limit", PAGE);
  if (append) q.set("after", lastRank);
  status.textContent = "Loading…";
  try {
    const r = await fetch("/api/v1/boards/" + encodeURIComponent(board) + "?" + q);
    const j = await r.json();
    if (ask !== asked) return;  // the filters changed meanwhile
    if (!r.ok) throw new Error(j.error || r.status);
    if (!append) body.textContent = "";
    for (const e of j.entries) {
      const row = document.createElement("tr");
      cell(row, e.rank, "rank");
      cell(row, e.name, "name");
      cell(row, Number(e.value).toLocaleString(), "value");
      cell(row, (e.at || "").slice(0, 10), "date");
      const a = document.createElement("a");
      a.href = "#";
      a.textContent = "watch";
      a.className = "watch";
      a.addEventListener("click", (ev) => { ev.preventDefault(); watch(e.run); });
      cell(row, "").appendChild(a);
      body.appendChild(row);
      lastRank = e.rank;
    }
    status.textContent = j.total ? j.total + " ranked" : "No verified runs on this board yet.";
    more.hidden = body.children.length >= j.total || j.entries.length < PAGE;
  } catch (e) {
    if (ask === asked) status.textContent = "The boards cannot be read now (" + e.message + ").";
  }
}

form.addEventListener("change", () => {
  history.replaceState(null, "", "?" + query());
  lastRank = 0;
  load(false);
});
more.addEventListener("click", () => load(true));
readAddress();
load(false);
