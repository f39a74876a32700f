// A page of its own for the keystroke benchmarks: the review screen itself,
// its session and flow, over services that answer at once.
import '$lib/zod';
import '@fontsource-variable/inter';
import '../form-page/page.css';
import { mount } from 'svelte';
import ReviewPage from './ReviewPage.svelte';
import { watchKeystrokes } from './keystrokes';

const target = document.getElementById('app');
if (target === null) throw new Error('#app');
Object.assign(window, { __keystrokes: watchKeystrokes() });
mount(ReviewPage, { target });
