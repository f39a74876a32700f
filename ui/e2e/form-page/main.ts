// A page of its own for the page tests: the clinical form of one report kind
// on the compiled-in schema, as the review screen will show it.
import '$lib/zod';
import '@fontsource-variable/inter';
import './page.css';
import { mount } from 'svelte';
import FormPage from './FormPage.svelte';

const target = document.getElementById('app');
if (target === null) throw new Error('#app');
mount(FormPage, { target });
